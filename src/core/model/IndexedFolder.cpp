/*
 * Compares and hashes indexed folders by the same fields, so that equal folders get equal hashes.
 * Texts count as equal when canonically equivalent, which is why the hash reads their canonical
 * form and not their raw bytes. A field the hash reads must also be compared by the equality, or
 * equal folders could hash apart.
 */
#include "model/IndexedFolder.h"

#include <algorithm>

#include "model/HashCombine.h"
#include "support/Text.h"

namespace qv {
namespace {

bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Passing both ends makes lists of different length unequal instead of reading past the
    // shorter one. Order counts too.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const std::string& x, const std::string& y) { return Text::canonicallyEqual(x, y); });
}

}  // namespace

bool IndexedFolder::operator==(const IndexedFolder& other) const {
    // Element-wise float comparison, so NaN != NaN as IEEE-754 requires.
    return Text::canonicallyEqual(id, other.id) && Text::canonicallyEqual(rootID, other.rootID) &&
           Text::canonicallyEqual(path, other.path) && Text::canonicallyEqual(name, other.name) &&
           Text::canonicallyEqual(displayPath, other.displayPath) && depth == other.depth &&
           fileCount == other.fileCount && Text::canonicallyEqual(profile, other.profile) &&
           embedding == other.embedding && lastFiledAt == other.lastFiledAt &&
           filedCount == other.filedCount && sameTexts(keywords, other.keywords);
}

}  // namespace qv

std::size_t std::hash<qv::IndexedFolder>::operator()(
    const qv::IndexedFolder& folder) const noexcept {
    using qv::hashCombine;
    using qv::Text::canonical;
    std::size_t seed = 0;
    hashCombine(seed, canonical(folder.id));
    hashCombine(seed, canonical(folder.rootID));
    hashCombine(seed, canonical(folder.path));
    hashCombine(seed, canonical(folder.name));
    hashCombine(seed, canonical(folder.displayPath));
    hashCombine(seed, folder.depth);
    hashCombine(seed, folder.fileCount);
    hashCombine(seed, canonical(folder.profile));
    // Presence is hashed before the content, so that an absent vector (false) and an empty one
    // (true, then size 0), which compare unequal, feed different input.
    hashCombine(seed, folder.embedding.has_value());
    if (folder.embedding) {
        hashCombine(seed, folder.embedding->size());
        for (const float value : *folder.embedding) hashCombine(seed, value);
    }
    hashCombine(seed, folder.lastFiledAt.has_value());
    if (folder.lastFiledAt) hashCombine(seed, folder.lastFiledAt->time_since_epoch().count());
    hashCombine(seed, folder.filedCount);
    hashCombine(seed, folder.keywords.size());
    for (const std::string& keyword : folder.keywords) hashCombine(seed, canonical(keyword));
    return seed;
}
