#include "model/LearnedTerms.h"

#include "support/Text.h"

namespace qv::LearnedTerms {
namespace {

// The trimmed text after the first separator; none when there is no separator.
std::optional<std::string_view> afterSeparator(std::string_view profile) {
    const auto at = profile.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    return Text::trimmedBlanks(profile.substr(at + separator.size()));
}

// The last `count` user-perceived characters of the text (all of it when it is shorter).
std::string_view graphemeSuffix(std::string_view text, std::size_t count) {
    const std::size_t total = Text::graphemeCount(text);
    if (total <= count) return text;
    return text.substr(Text::graphemePrefix(text, total - count).size());
}

// `indexedPart`, the separator and as much of the end of `learnedPart` as the limit leaves room
// for.
std::string joined(std::string_view indexedPart, std::string_view learnedPart) {
    if (learnedPart.empty()) return std::string(indexedPart);
    const std::size_t used = Text::graphemeCount(indexedPart) + separator.size();
    if (used >= limit) return std::string(indexedPart);
    std::string result(indexedPart);
    result += separator;
    result += graphemeSuffix(learnedPart, limit - used);
    return result;
}

}  // namespace

std::optional<std::string> learned(std::string_view profile) {
    const auto part = afterSeparator(profile);
    if (!part || part->empty()) return std::nullopt;
    return std::string(*part);
}

std::string indexed(std::string_view profile) {
    return std::string(profile.substr(0, profile.find(separator)));
}

std::string adding(std::string_view terms, std::string_view profile) {
    std::string combined(profile);
    combined += separator;
    combined += terms;
    return joined(profile.substr(0, profile.find(separator)), *afterSeparator(combined));
}

std::string carry(std::string_view oldProfile, std::string_view freshIndexed) {
    const auto part = afterSeparator(oldProfile);
    if (!part) return std::string(freshIndexed);
    return joined(freshIndexed, *part);
}

}  // namespace qv::LearnedTerms
