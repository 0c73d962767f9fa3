#pragma once
// What was filed from each zip whose unpacking stopped partway, so that filing the zip again
// files only the rest: the unpacker always unpacks an archive to the same top-level names, and
// it skips the names it is told were filed. A zip is known by its path and its stamp, so a
// different archive put at the same path starts afresh. Main thread.

#include <map>
#include <optional>
#include <string>

#include "capture/ZipUnpacker.h"
#include "controller/FileStamp.h"

namespace qv {

class UnpackMemory final {
public:
    // Where the unpacking of the zip at `zip` is to pick up: what was filed of it before (none
    // when nothing was, or the zip changed since), no events yet.
    ZipUnpacker::Progress progressOf(const std::string& zip) const {
        ZipUnpacker::Progress progress;
        const auto found = filed_.find(zip);
        if (found != filed_.end() && found->second.stamp == FileStamp::of(zip))
            progress.filedItems = found->second.items;
        return progress;
    }

    // Records the outcome of an unpacking of `zip`: `finished` forgets the zip (it is done with);
    // otherwise what `progress` says was filed is kept for the next attempt.
    void note(const std::string& zip, const ZipUnpacker::Progress& progress, bool finished) {
        if (finished || progress.filedItems.empty()) {
            filed_.erase(zip);
        } else {
            filed_[zip] = {FileStamp::of(zip), progress.filedItems};
        }
    }

private:
    struct Filed {
        std::optional<FileStamp> stamp;
        std::set<std::string> items;
    };
    std::map<std::string, Filed> filed_;
};

}  // namespace qv
