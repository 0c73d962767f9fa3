// The tokenizer over any bytes: words, runs and tokens keep their contracts.

#include <set>

#include "FuzzSupport.h"
#include "support/Text.h"
#include "text/Tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const std::string_view text = Fuzz::asText(data, size);

    const auto words = Tokenizer::split(text);
    for (const auto& word : words) QV_FUZZ_CHECK(!word.empty());
    QV_FUZZ_CHECK(Tokenizer::humanize(text) == Text::joined(words, " "));

    Tokenizer::forEachRun(text, [](std::string_view run) { QV_FUZZ_CHECK(!run.empty()); });

    // `tokens` keeps each token once by its canonical form: every token `forEachToken` gives,
    // and no two canonically equal.
    std::set<std::string> seen;
    Tokenizer::forEachToken(text, [&](std::string_view token) {
        QV_FUZZ_CHECK(!Tokenizer::stopwords().contains(std::string(token)));
        QV_FUZZ_CHECK(Text::graphemeCount(token) >= 2);
        seen.insert(Text::nfc(token));
    });
    std::set<std::string> kept;
    for (const std::string& token : Tokenizer::tokens(text)) {
        QV_FUZZ_CHECK(kept.insert(Text::nfc(token)).second);
    }
    QV_FUZZ_CHECK(kept == seen);
    return 0;
}
