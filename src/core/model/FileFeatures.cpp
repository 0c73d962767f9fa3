#include "model/FileFeatures.h"

namespace qv {
namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

std::string FileFeatures::rankingText() const {
    std::vector<std::string> parts{filename};
    if (!entities.empty()) parts.push_back(joined(entities, " "));
    if (sourceDomain) parts.push_back(*sourceDomain);
    if (!textSnippet.empty()) parts.push_back(textSnippet);
    return joined(parts, " . ");
}

}  // namespace qv
