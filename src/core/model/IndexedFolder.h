#pragma once
// One indexed destination folder: one row of the folder index. Plain value.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Clock.h"

namespace qv {

struct IndexedFolder {
    std::string id;      // the folder's absolute path
    std::string rootID;  // id of the place it lies in; empty for a folder found outside the index
    std::string path;    // absolute path
    std::string name;  // last path component, or the place's display name for a place's own folder
    std::string displayPath;  // location as shown to the user
    std::int64_t depth = 0;   // levels below the place; 0 is the place's own folder
    std::int64_t fileCount = 0;
    std::string profile;  // indexed part, " . ", learned part
    std::optional<std::vector<float>> embedding;
    std::optional<TimePoint> lastFiledAt;
    std::int64_t filedCount = 0;
    std::vector<std::string> keywords;  // in stored order

    // `name`, or `displayPath` when the name is empty.
    const std::string& shownName() const { return name.empty() ? displayPath : name; }

    // Every field in order: texts by canonical equivalence, an absent vector differs from an
    // empty one, and a vector holding NaN equals nothing.
    bool operator==(const IndexedFolder& other) const;
};

}  // namespace qv

template <>
struct std::hash<qv::IndexedFolder> {
    std::size_t operator()(const qv::IndexedFolder& folder) const noexcept;
};
