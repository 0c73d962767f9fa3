// WhereItGoes::search: the one order of folders for a typed folder name.

#include "places/FolderNameRanking.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "places/FolderSearch.h"
#include "places/PathComponents.h"
#include "places/TextKeys.h"
#include "support/Text.h"

namespace qv::WhereItGoes {
namespace {

// A letter or number continues a run; so does a combining mark, which belongs to the letter
// before it.
bool continuesRun(UChar32 scalar) {
    const auto mask = U_GET_GC_MASK(scalar);
    return (mask & (U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK)) != 0;
}

// The maximal stretches of letters and numbers of an NFC text.
std::vector<std::string> runs(std::string_view label) {
    return TextKeys::splitAt(label,
                             [](UChar32 scalar) { return scalar < 0 || !continuesRun(scalar); });
}

// True with at least two words when every word, folded (no case, no diacritics), occurs in
// the folded text. `foldedWords` are the query's words already folded, so each folder costs
// one folding of its text.
bool everyWordIn(std::string_view value, const std::vector<std::string>& foldedWords) {
    if (foldedWords.size() < 2) return false;
    const std::string folded = Text::foldedKey(value);
    return std::all_of(foldedWords.begin(), foldedWords.end(), [&](const std::string& word) {
        return folded.find(word) != std::string::npos;
    });
}

// 0 (best) to 3, or absent when the folder does not match. `query` is NFC and lower case.
std::optional<int> rank(const IndexedFolder& folder, const std::string& query,
                        const std::vector<std::string>& words) {
    const std::string label = TextKeys::lowerNFC(folder.shownName());
    if (label.starts_with(query)) return 0;
    const std::vector<std::string> labelRuns = runs(label);
    if (std::any_of(labelRuns.begin(), labelRuns.end(),
                    [&](const std::string& run) { return run.starts_with(query); })) {
        return 1;
    }
    if (label.find(query) != std::string::npos || everyWordIn(folder.shownName(), words)) return 2;
    const std::string shownPath = TextKeys::lowerNFC(folder.displayPath);
    if (shownPath.find(query) != std::string::npos || everyWordIn(folder.displayPath, words)) {
        return 3;
    }
    return std::nullopt;
}

struct Ranked {
    int rank;
    std::size_t nameLength;
    std::size_t depth;
    const IndexedFolder* folder;
};

}  // namespace

std::vector<IndexedFolder> search(std::string_view query, FolderList folders, std::size_t limit) {
    const std::string trimmed = TextKeys::lowerNFC(Text::trimmedBlanks(query));
    if (trimmed.empty() || limit == 0) return {};
    std::vector<std::string> words;
    for (const std::string& word : FolderSearch::words(trimmed))
        words.push_back(Text::foldedKey(word));

    std::vector<Ranked> ranked;
    for (const IndexedFolder& folder : folders) {
        if (const auto r = rank(folder, trimmed, words)) {
            ranked.push_back({*r, Text::graphemeCount(folder.name),
                              pathComponents(folder.path).size(), &folder});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.folder->filedCount != b.folder->filedCount) {
            return a.folder->filedCount > b.folder->filedCount;
        }
        if (a.nameLength != b.nameLength) return a.nameLength < b.nameLength;
        if (a.depth != b.depth) return a.depth < b.depth;
        return Text::compareLocalized(a.folder->name, b.folder->name) < 0;
    });
    std::vector<IndexedFolder> out;
    for (std::size_t i = 0; i < ranked.size() && i < limit; ++i) out.push_back(*ranked[i].folder);
    return out;
}

}  // namespace qv::WhereItGoes
