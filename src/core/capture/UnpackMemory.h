#pragma once
// What was filed from each zip whose unpacking stopped partway, so that filing the zip again
// files only the rest, also after a quit, a crash or a restart: the unpacker always unpacks an
// archive to the same top-level names, and it skips the names it is told were filed. The memory
// lives in the store: before an attempt files its first item, the zip (by its path and its
// stamp) is noted with the work folder it was expanded into, and the items filed of it are
// those whose stored filings come from such a work folder. So an item counts as filed exactly
// when its filing is recorded, whenever the attempt stopped. A different archive put at the same
// path (another stamp) starts afresh.
//
// Threads: `progressOf` and `note` on the main thread; the hook a progress carries runs on the
// unpacking's thread (the store orders its statements). Store failures read as nothing filed
// before; a failure to note an attempt ends that attempt before it files anything.

#include <memory>
#include <string>

#include "capture/ZipUnpacker.h"
#include "platform/FileStamp.h"
#include "storage/Store.h"
#include "support/FailureLog.h"

namespace qv {

class UnpackMemory final {
public:
    explicit UnpackMemory(std::shared_ptr<Store> store) : store_(std::move(store)) {}

    // Where the unpacking of the zip at `zip` is to pick up: what was filed of it before (none
    // when nothing was, or the zip changed since), no events yet, and the hook that notes the
    // attempt before it files anything.
    ZipUnpacker::Progress progressOf(const std::string& zip) const {
        ZipUnpacker::Progress progress;
        const std::string stamp = stampText(zip);
        try {
            progress.filedItems = store_->unpackedItems(zip, stamp);
        } catch (const std::exception& error) {
            logFailure("Couldn't read what was filed of a zip before; it is unpacked whole", error);
            progress.filedItems.clear();
        }
        progress.beforeFiling = [store = store_, zip, stamp](const std::string& workFolder) {
            store->noteUnpacking(zip, stamp, workFolder);
        };
        return progress;
    }

    // Records the outcome of an unpacking of `zip`: `finished` forgets the zip (it is done
    // with); otherwise what was filed of it is already kept.
    void note(const std::string& zip, bool finished) {
        if (!finished) return;
        try {
            store_->forgetUnpacking(zip);
        } catch (const std::exception& error) {
            // Only tidiness: a zip filed to the end leaves the queue and is not unpacked again.
            logFailure("Couldn't forget the unpacking of a zip filed to the end", error);
        }
    }

private:
    // The zip's stamp as the store keeps it; empty when nothing is at the path.
    static std::string stampText(const std::string& zip) {
        const std::optional<FileStamp> stamp = FileStamp::of(zip);
        if (!stamp) return {};
        return std::to_string(stamp->device) + ":" + std::to_string(stamp->inode) + ":" +
               std::to_string(stamp->size) + ":" + std::to_string(stamp->modifiedNanoseconds);
    }

    std::shared_ptr<Store> store_;
};

}  // namespace qv
