// The settings file as any bytes: every key reads by its rule, and a write leaves a file that
// reads back with the values it had.

#include <tuple>

#include "FuzzSupport.h"
#include "storage/Settings.h"
#include "support/Text.h"

namespace {

// Every key's value, in the order of `Settings::keys`.
auto allValues(const qv::Settings& settings) {
    return std::apply([&](const auto*... key) { return std::tuple{settings.get(*key)...}; },
                      qv::Settings::keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const std::string_view text = Fuzz::asText(data, size);
    const std::string path = Fuzz::scratchFile("settings.json", text);
    Settings settings(path);
    const auto before = allValues(settings);
    static_cast<void>(settings.isNeverSuggested("/home/user/Documents/Taxes"));
    static_cast<void>(settings.isRootEnabled("local:/home/user"));
    static_cast<void>(settings.canUseHostedToday());

    settings.recordHostedCall();
    const Settings reread(path);
    QV_FUZZ_CHECK(reread.hostedCallsToday() >= 1);
    // JSON holds only UTF-8 text, so a file with other bytes in its strings need not read back
    // byte for byte; everything else must.
    if (Text::isValidUtf8(text)) QV_FUZZ_CHECK(allValues(reread) == before);
    return 0;
}
