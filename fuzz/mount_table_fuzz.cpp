// The mountinfo reader over any table text.

#include "FuzzSupport.h"
#include "platform/Mounts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    for (const MountEntry& entry : parseMountInfo(Fuzz::asText(data, size))) {
        QV_FUZZ_CHECK(!entry.mountPoint.empty());
        // The answer has no expected value here; the call is made so that a crash on odd type
        // names shows.
        static_cast<void>(isNetworkFileSystem(entry.fileSystemType));
    }
    return 0;
}
