/*
 * Joins what was read from a file into one ranking text, such as "a.pdf . Paris Rome . total due".
 */
#include "model/FileFeatures.h"

#include "support/Text.h"

namespace qv {

std::string FileFeatures::rankingText() const {
    std::vector<std::string> parts{filename};
    if (!entities.empty()) parts.push_back(Text::joined(entities, " "));
    if (sourceDomain) parts.push_back(*sourceDomain);
    if (!textSnippet.empty()) parts.push_back(textSnippet);
    return Text::joined(parts, " . ");
}

}  // namespace qv
