// A word-vector file as any bytes: a model opens only when every word and vector it gives lies
// inside the file, and looking words up never leaves it.

#include <cmath>

#include "FuzzSupport.h"
#include "text/WordVectors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const std::string_view bytes = Fuzz::asText(data, size);
    const auto model = WordVectors::open(Fuzz::scratchFile("words.bin", bytes));
    if (!model) return 0;

    volatile float sum = 0.0f;  // reads every float the model hands out, for the sanitizer
    for (const float value : model->commonComponent()) sum = sum + value;
    for (std::size_t rank = 0; rank < model->size(); ++rank) {
        const std::string_view word = model->word(rank);
        QV_FUZZ_CHECK(model->vector(rank).size() == model->dimension());
        for (const float value : model->vector(rank)) sum = sum + value;
        // A lookup finds this word or an earlier copy of it, or nothing in a damaged slot table.
        if (const auto found = model->rank(word)) QV_FUZZ_CHECK(model->word(*found) == word);
    }
    // Words that are not in the file: the tail of the input, and common words.
    for (const std::string_view word : {bytes.substr(bytes.size() / 2), std::string_view("the"),
                                        std::string_view(), std::string_view("invoice")}) {
        if (const auto found = model->rank(word)) {
            QV_FUZZ_CHECK(*found < model->size() && model->word(*found) == word);
        }
    }
    return 0;
}
