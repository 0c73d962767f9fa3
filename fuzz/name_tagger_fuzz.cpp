// The name tagger, over the system's English word lists, on any text.

#include "FuzzSupport.h"
#include "text/NameTagger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    for (const std::string& name : NameTagger::english().names(Fuzz::asText(data, size))) {
        QV_FUZZ_CHECK(!name.empty());
    }
    return 0;
}
