/*
 * Asks a hosted model to rank candidate folders and turns its answer into suggestions. `suggest`
 * sends the system prompt, the user prompt and the tool description, then hands the tool input to
 * `mapRanking`. The folder numbers tie the two halves together: `userPrompt` counts the folders
 * from 1 in list order and `mapRanking` turns a number back into an index, so both must get the
 * same list in the same order. The answer is not taken on faith: a field of the wrong type falls
 * back to a default or is passed over.
 */
#include "ranking/HostedLLMSuggester.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_set>

#include "model/FileKind.h"
#include "ranking/ReasonTexts.h"
#include "support/FailureLog.h"
#include "support/Text.h"

namespace qv {
namespace {

using json = nlohmann::json;

// The folder number of one element of "ranking"; none for anything that is not a usable number.
std::optional<std::int64_t> folderNumber(const json& element) {
    // This test must come first, because the JSON library also answers yes to `is_number_integer`
    // for unsigned values, and a number above 2^63 - 1 would then turn negative when read as
    // signed.
    if (element.is_number_unsigned()) {
        const auto value = element.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    if (element.is_number_integer()) return element.get<std::int64_t>();
    if (element.is_number_float()) {
        // A fraction is cut towards zero, so 3.0 and 3.7 both mean folder 3. The range test comes
        // before the cast, since casting a double that does not fit the integer type is undefined.
        const double value = std::trunc(element.get<double>());
        // 2^63 is the first double beyond the range; -2^63 is the last one inside it.
        if (!std::isfinite(value) || value >= 9223372036854775808.0 ||
            value < -9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    return std::nullopt;
}

}  // namespace

// Two phrases here depend on other code: KEYWORDS is the marker `userPrompt` writes beside a
// folder, and choose_folder is the name given in `tool`. Change them together.
const std::string& HostedLLMSuggester::systemPrompt() {
    static const std::string prompt =
        "You are a filing assistant. Given a file's name and a short content snippet, and a "
        "numbered list of candidate destination folders (with their paths and what they usually "
        "contain), choose the best folder for this file. Prefer a specific client/matter folder "
        "over a generic one when the file clearly belongs to it. Some folders list KEYWORDS the "
        "user set themselves: if the file carries one of those words, that folder wins, because "
        "the user has already told you the rule. Reply only via the choose_folder tool.";
    return prompt;
}

// The property names are the ones `mapRanking` looks up. "reason" is described but not required,
// so an answer without it is valid and gets a fixed text instead.
const AnthropicClient::Tool& HostedLLMSuggester::tool() {
    static const AnthropicClient::Tool chooseFolder{
        "choose_folder", "Choose where to file the document by ranking the candidate folders.",
        json{{"type", "object"},
             {"properties",
              {{"ranking",
                {{"type", "array"},
                 {"items", {{"type", "integer"}}},
                 {"description", "Candidate folder numbers, best choice first."}}},
               {"confidence",
                {{"type", "number"}, {"description", "Confidence in the top choice, 0 to 1."}}},
               {"reason",
                {{"type", "string"},
                 {"description", "Short reason for the top choice (a few words)."}}}}},
             {"required", json::array({"ranking", "confidence"})}}};
    return chooseFolder;
}

HostedLLMSuggester::HostedLLMSuggester(HostedProviderConfig config) : config_(std::move(config)) {}

std::vector<Suggestion> HostedLLMSuggester::suggest(const FileFeatures& features,
                                                    const std::optional<std::vector<float>>&,
                                                    FolderList among, std::size_t limit) const {
    // This also guards the dereference of `config_.apiKey` below, which needs a key to be present.
    if (!config_.isConfigured() || among.empty()) return {};
    try {
        const AnthropicClient client(AnthropicClient::Config{*config_.apiKey, config_.model,
                                                             requestTimeout, config_.baseAddress});
        const json input =
            client.callTool(systemPrompt(), userPrompt(features, among), tool(), maxTokens);
        // Mapping stays inside the `try`, so an exception while reading the answer also ends in an
        // empty list.
        return mapRanking(input, among, limit);
    } catch (const std::exception& error) {
        logFailure("Couldn't ask the hosted ranker; the local ranking stands", error);
        return {};
    }
}

std::string HostedLLMSuggester::userPrompt(const FileFeatures& features, FolderList folders) {
    std::vector<std::string> lines{"FILE", "name: " + features.filename,
                                   "type: " + std::string(rawValue(features.kind))};
    if (!features.entities.empty()) {
        // `first` needs a count no larger than the span, hence the minimum: 3 names give 3, 20
        // give 8.
        const std::size_t named = std::min<std::size_t>(features.entities.size(), 8);
        const auto first = std::span(features.entities).first(named);
        lines.push_back("detected names: " + Text::joined(first, ", "));
    }
    if (!features.textSnippet.empty()) {
        // The cut counts user-perceived characters, not bytes, so it cannot split a character in
        // two.
        lines.push_back("content snippet: " + Text::graphemePrefix(features.textSnippet, 700));
    }
    lines.emplace_back();
    lines.emplace_back("CANDIDATE FOLDERS");
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const IndexedFolder& folder = folders[i];
        // The folder at index 0 is written as "1. "; `mapRanking` takes the 1 off again.
        std::string line = std::to_string(i + 1) + ". " + folder.displayPath + ": " +
                           Text::graphemePrefix(folder.profile, 160);
        if (!folder.keywords.empty()) {
            line += " [KEYWORDS the user set: " + Text::joined(folder.keywords, ", ") + "]";
        }
        lines.push_back(std::move(line));
    }
    lines.emplace_back();
    lines.emplace_back("Rank the folders best-first by their numbers and give your confidence.");
    return Text::joined(lines, "\n");
}

std::vector<Suggestion> HostedLLMSuggester::mapRanking(const json& input, FolderList folders,
                                                       std::size_t limit) {
    std::vector<std::int64_t> numbers;
    // `find` gives `end()` when the input is not an object, so an answer of the wrong shape yields
    // no numbers rather than an exception.
    if (const auto ranking = input.find("ranking"); ranking != input.end() && ranking->is_array()) {
        for (const json& element : *ranking) {
            // Elements that are not usable numbers are dropped here and take up no position: with
            // "x", 3, 2 folder 3 is at position 0. Out-of-range numbers stay in until the loop
            // below.
            if (const auto number = folderNumber(element)) numbers.push_back(*number);
        }
    }
    double confidence = 0.7;
    // A missing or non-numeric confidence leaves 0.7; 1.5 becomes 1.0 and 0 becomes 0.05.
    if (const auto given = input.find("confidence"); given != input.end() && given->is_number()) {
        confidence = std::clamp(given->get<double>(), 0.05, 1.0);
    }
    std::optional<std::string> reason;
    if (const auto given = input.find("reason");
        given != input.end() && given->is_string() && !given->get<std::string>().empty()) {
        reason = given->get<std::string>();
    }

    std::vector<Suggestion> suggestions;
    // The loop tests the limit only after adding a suggestion, so a limit of 0 has to be dealt
    // with beforehand.
    if (limit == 0) return suggestions;
    std::unordered_set<std::string> taken;
    for (std::size_t position = 0; position < numbers.size(); ++position) {
        const std::int64_t number = numbers[position];
        // The check is made on the signed number, before the conversion to an index, so 0 and
        // negatives cannot wrap into a huge index. A skipped number still uses up its position:
        // with 3 folders, 9 then 2 puts folder 2 at position 1.
        if (number < 1 || number > static_cast<std::int64_t>(folders.size())) continue;
        const IndexedFolder& folder = folders[static_cast<std::size_t>(number - 1)];
        if (!taken.insert(Text::canonical(folder.id)).second) continue;
        // With confidence 0.9, positions 0, 1 and 2 score 0.9, 0.78 and 0.66; position 8 would
        // come to -0.06 and is held at 0.05.
        const double score = std::max(confidence - 0.12 * static_cast<double>(position), 0.05);
        std::vector<std::string> reasons;
        // The model's reason speaks of its first choice, so only position 0 may carry it, not
        // whichever suggestion happens to be added first.
        if (position == 0) {
            reasons = {reason.value_or(std::string(ReasonTexts::bestFit)),
                       std::string(ReasonTexts::chosenByModel)};
        } else {
            reasons = {std::string(ReasonTexts::alternateByModel)};
        }
        suggestions.push_back(Suggestion{folder, score, std::move(reasons)});
        if (suggestions.size() >= limit) break;
    }
    return suggestions;
}

}  // namespace qv
