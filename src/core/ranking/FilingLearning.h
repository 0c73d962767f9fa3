#pragma once
// What one filing teaches its destination folder: the words of the filed document that are long
// enough, not generic and rare across the index, the most frequent twelve of them added as the
// newest learned group of the folder's profile, and the profile's new vector. The application
// runs this after every filing (a single file, an unpacked zip, a batch) and the ranking
// benchmark runs the very same step, so that what is measured is what users get.
//
// The step comes in two halves because the application counts on its main thread, where the
// filing's values are at hand, and weighs the counts against the whole index on its work queue:
//  1. `countedTerms` turns the filing (name, features, extra terms) into counted terms;
//  2. `lesson` keeps the rare ones, orders them, writes the new profile and embeds it.
// `learnFromFiling` runs both for callers that have everything in one place.
//
// Every input is a value and nothing is stored: the caller replaces the folder's profile and
// vector (`Lesson::appliedTo`) and stores the row. Pure functions apart from the embedder, which
// is immutable and safe from any thread, so every operation here may run on any thread at once.
// Nothing throws; a filing that teaches nothing gives no lesson.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/FileFeatures.h"
#include "model/FolderList.h"
#include "model/IndexedFolder.h"
#include "text/Embedder.h"

namespace qv::FilingLearning {

// Terms shorter than this many characters are not counted (unless kept as short capitals).
inline constexpr std::size_t shortestTerm = 4;
// The most terms one filing adds to a profile.
inline constexpr std::size_t mostTermsPerFiling = 12;
// Below this many folders the rarity limit is `smallIndexRarityLimit`; from it on, one term in
// `rarityDivisor` folders.
inline constexpr std::size_t largeIndexFolders = 200;
inline constexpr std::size_t smallIndexRarityLimit = 5;
inline constexpr std::size_t rarityDivisor = 40;

// A term of the filing and how often it was met.
struct TermCount {
    std::string term;
    std::int64_t count = 0;

    bool operator==(const TermCount&) const = default;
};

// What a filing teaches one folder.
struct Lesson {
    std::vector<std::string> terms;  // the terms added, in the order they were added
    std::string profile;             // the folder's profile with them as its newest learned group
    std::optional<std::vector<float>> embedding;  // the embedder's vector of `profile`, if any

    // `folder` with this profile and vector; every other field unchanged.
    IndexedFolder appliedTo(IndexedFolder folder) const;

    bool operator==(const Lesson&) const = default;
};

// The counted terms of a filing, each once, in the order first counted. The terms are, in this
// order: the tokens of `name` without its last extension; when `features` is given, the tokens
// of each of its entities in turn, then its tokens; then `extraTerms`. A term is skipped when it
// is shorter than `shortestTerm` characters (except a word of the name written in 2 to 4
// capitals, which counts in lower case wherever it is met), when it is a routing stop word or a
// filler word, or when it holds a run of five or more digits. Every other occurrence adds 1, so
// a word of the name that is also in the text counts twice. Empty when nothing counts.
// `features` may be null (the filed file's features are not known).
std::vector<TermCount> countedTerms(std::string_view name, const FileFeatures* features,
                                    const std::vector<std::string>& extraTerms);

// The largest number of non-empty profiles a learned term may occur in, for an index of
// `folderCount` folders: `smallIndexRarityLimit` below `largeIndexFolders` folders, else
// `folderCount / rarityDivisor`.
std::size_t rarityLimit(std::size_t folderCount);

// The lesson of the counted terms for a folder whose profile is `profile`, weighed against
// `index` (the whole folder index as the step found it; the folder itself included): terms that
// occur among the tokens of more profiles than `rarityLimit(index.size())` go; the rest are
// ordered by count, highest first, equal counts in ascending text order; the first
// `mostTermsPerFiling` are joined by single spaces and added to `profile` as its newest learned
// group (`LearnedTerms::adding`), and the new profile is embedded. None when no term remains.
std::optional<Lesson> lesson(const std::vector<TermCount>& counted, std::string_view profile,
                             FolderList index, const Embedder& embedder);

// Both halves for one filing into `folder`: `lesson(countedTerms(name, features, extraTerms),
// folder.profile, index, embedder)`.
std::optional<Lesson> learnFromFiling(const IndexedFolder& folder, const FileFeatures* features,
                                      std::string_view name,
                                      const std::vector<std::string>& extraTerms, FolderList index,
                                      const Embedder& embedder);

}  // namespace qv::FilingLearning
