#pragma once
// The optional second ranker: asks the hosted language model, through one forced call of the
// tool "choose_folder", to rank a short list of candidate folders for one caught file. Any
// failure gives an empty list, and the ranking engine then keeps the local ranking; the failure
// is logged with its reason (support/FailureLog.h).
//
// Thread rules: immutable; `suggest` blocks its caller for the whole request (up to the 8-second
// time-out plus 2 seconds). Nothing here throws.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ranking/AnthropicClient.h"
#include "ranking/SuggestionProvider.h"

namespace qv {

struct HostedProviderConfig {
    static constexpr std::string_view defaultModel = "claude-opus-4-8";
    static constexpr std::string_view economyModel = "claude-haiku-4-5";

    std::string model;
    std::optional<std::string> apiKey;
    // Where the Messages API lives; tests point it at a local server.
    std::string baseAddress = std::string(AnthropicClient::defaultBaseAddress);

    // True when a non-empty key is held.
    bool isConfigured() const { return apiKey.has_value() && !apiKey->empty(); }

    bool operator==(const HostedProviderConfig&) const = default;
};

class HostedLLMSuggester final : public SuggestionProvider {
public:
    static constexpr double requestTimeout = 8.0;  // seconds
    static constexpr int maxTokens = 512;
    static const std::string& systemPrompt();
    // The one tool the model must call, built once.
    static const AnthropicClient::Tool& tool();

    explicit HostedLLMSuggester(HostedProviderConfig config);

    std::string name() const override { return "Claude"; }
    const HostedProviderConfig& config() const { return config_; }
    bool isConfigured() const override { return config_.isConfigured(); }

    // At most `limit` suggestions among `among` as the model ranks them; empty without a key,
    // without candidates, or on any failure (no request is made in the first two cases).
    std::vector<Suggestion> suggest(const FileFeatures& features,
                                    const std::optional<std::vector<float>>& fileVector,
                                    FolderList among, std::size_t limit) const override;

    // The user message describing the file and the numbered candidates.
    static std::string userPrompt(const FileFeatures& features, FolderList folders);

    // The suggestions the tool input names, in the model's order: scores fall by 0.12 per
    // position of its list (never below 0.05) from its confidence; unusable numbers and repeats
    // are passed over.
    static std::vector<Suggestion> mapRanking(const nlohmann::json& input, FolderList folders,
                                              std::size_t limit);

private:
    HostedProviderConfig config_;
};

}  // namespace qv
