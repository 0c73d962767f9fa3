#pragma once
// What was read from one caught file. Plain value without equality.

#include <optional>
#include <string>
#include <vector>

#include "model/FileKind.h"

namespace qv {

struct FileFeatures {
    std::string path;      // location of the caught file (its file URL's path)
    std::string filename;  // last path component
    std::string ext;       // file-name extension, lower case; empty when none
    FileKind kind = FileKind::other;
    std::vector<std::string> tokens;
    std::string textSnippet;  // text read from the document, possibly empty
    std::vector<std::string> detectedDates;
    std::vector<std::string> entities;  // names found in the document
    std::optional<std::string> sourceDomain;

    // The one text a file is ranked by: the file name, the entities joined by blanks (when any),
    // the source domain (when present, even empty) and the snippet (when not empty), joined by " .
    // ".
    std::string rankingText() const;
};

}  // namespace qv
