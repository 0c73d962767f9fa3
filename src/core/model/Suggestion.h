#pragma once
// One ranked destination folder with its score and reason texts. Identity is `folder.id`.

#include <string>
#include <vector>

#include "model/IndexedFolder.h"

namespace qv {

struct Suggestion {
    IndexedFolder folder;
    double score = 0.0;
    std::vector<std::string> reasons;

    const std::string& id() const { return folder.id; }
};

}  // namespace qv
