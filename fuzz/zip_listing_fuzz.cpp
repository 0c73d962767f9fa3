// A zip archive as any bytes: its listing, and the safe form of each entry's name.

#include "FuzzSupport.h"
#include "platform/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const auto entries = ZipArchive::list(Fuzz::scratchFile("archive.zip", Fuzz::asText(data, size)));
    if (!entries) return 0;
    for (const ZipArchive::Entry& entry : *entries) {
        const auto components = ZipArchive::safeComponents(entry.path);
        if (!components) continue;
        QV_FUZZ_CHECK(!components->empty());
        for (const std::string& component : *components) {
            QV_FUZZ_CHECK(!component.empty() && component != "." && component != "..");
            QV_FUZZ_CHECK(component.find('/') == std::string::npos);
        }
    }
    return 0;
}
