// The hosted model's answer as any bytes: its tool input and error message are read, and the
// ranking it names maps only onto the candidates asked about, at most as many as asked for.

#include <nlohmann/json.hpp>
#include <set>

#include "FuzzSupport.h"
#include "ranking/AnthropicClient.h"
#include "ranking/HostedLLMSuggester.h"

namespace {

std::vector<qv::IndexedFolder> candidates() {
    std::vector<qv::IndexedFolder> folders;
    for (const char* path : {"/home/user/Taxes", "/home/user/Work", "/home/user/Taxes",
                             "/home/user/Photos"}) {
        qv::IndexedFolder folder;
        folder.id = folder.path = path;
        folders.push_back(folder);
    }
    return folders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    static const std::vector<IndexedFolder> folders = candidates();
    if (size == 0) return 0;
    // The first byte chooses how many suggestions are asked for.
    const std::size_t limit = data[0] % 5;
    const std::string_view body = Fuzz::asText(data + 1, size - 1);

    static_cast<void>(AnthropicClient::errorMessage(body));
    nlohmann::json input;
    try {
        input = AnthropicClient::parseToolInput(body);
    } catch (const AnthropicClient::ClientError&) {
        return 0;
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    QV_FUZZ_CHECK(input.is_object());
    const auto suggestions = HostedLLMSuggester::mapRanking(input, folders, limit);
    QV_FUZZ_CHECK(suggestions.size() <= limit);
    std::set<std::string> ids;
    for (const Suggestion& suggestion : suggestions) {
        // Two candidates of one path (the first and third) are one suggestion at most.
        QV_FUZZ_CHECK(ids.insert(suggestion.id()).second);
        QV_FUZZ_CHECK(suggestion.score >= 0.05 && suggestion.score <= 1.0);
        QV_FUZZ_CHECK(!suggestion.reasons.empty());
    }
    return 0;
}
