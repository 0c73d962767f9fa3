/*
 * Turns ranked suggestions into what the user reads: two groups of folders, a line saying where
 * each folder lies, and short or full wordings of why it was suggested. The reason texts are the
 * shared data here: `hasEvidence`, `shortReason` and `reasonSentence` recognise them by prefix, by
 * quotation marks or by exact equality, so a change of wording in ReasonTexts changes what these
 * methods do. `groups` relies on `hasEvidence` to tell folders the document points to from folders
 * that are merely familiar.
 */
#include "ranking/WhereItGoes.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>

#include "places/FolderSearch.h"
#include "places/PathComponents.h"
#include "ranking/ReasonTexts.h"
#include "support/CodePoints.h"
#include "support/Path.h"
#include "support/RelativeTime.h"
#include "support/Text.h"

namespace qv::WhereItGoes {
namespace {

double secondsBetween(TimePoint earlier, TimePoint later) {
    return std::chrono::duration<double>(later - earlier).count();
}

// The first scalar value of the text, or -1 for empty or invalid text.
UChar32 firstScalar(std::string_view value) {
    return value.empty() ? -1 : Text::codePointAt(value, 0).value;
}

bool isUpperCaseCharacter(std::string_view character) {
    const UChar32 scalar = firstScalar(character);
    return scalar >= 0 && u_isUUppercase(scalar);
}

// The text's user-perceived characters in order.
std::vector<std::string> characters(std::string_view value) {
    std::vector<std::string> out;
    std::string_view rest = value;
    while (!rest.empty()) {
        std::string first = Text::graphemePrefix(rest, 1);
        // An empty prefix would leave `rest` unchanged and the loop would never end.
        if (first.empty()) break;
        rest.remove_prefix(first.size());
        out.push_back(std::move(first));
    }
    return out;
}

// Lowers the first letter so that a reason can follow a comma inside a sentence. A first word of
// two or more characters, all capitals, is kept as an acronym: "PDF files" stays, "You file here
// often" becomes "you file here often", and a lone "A" is lowered.
std::string lowerFirst(const std::string& value) {
    const std::vector<std::string> chars = characters(value);
    if (chars.empty() || !isUpperCaseCharacter(chars.front())) return value;
    const std::string firstWord = value.substr(0, value.find(' '));
    const std::vector<std::string> wordChars = characters(firstWord);
    const bool allUpper = std::all_of(wordChars.begin(), wordChars.end(),
                                      [](const std::string& c) { return isUpperCaseCharacter(c); });
    if (wordChars.size() >= 2 && allUpper) return value;
    return Text::lowercased(chars.front()) + value.substr(chars.front().size());
}

bool isTimeReason(std::string_view reason) {
    return reason == ReasonTexts::filedRecently || reason == ReasonTexts::lastUsed ||
           reason == ReasonTexts::recent;
}

}  // namespace

// Reasons drawn only from habit or time, such as "You file here often" or "Last used", do not
// count, and neither do "Content fits this folder" and "Possible match". A new reason text counts
// as evidence only once it is added here.
bool hasEvidence(const Suggestion& suggestion) {
    return std::any_of(suggestion.reasons.begin(), suggestion.reasons.end(),
                       [](const std::string& reason) {
                           return reason.starts_with(ReasonTexts::matchesPrefix) ||
                                  reason.starts_with(ReasonTexts::youSaidPrefix) ||
                                  reason == ReasonTexts::sharesWords ||
                                  reason.starts_with(ReasonTexts::fromPrefix) ||
                                  reason == ReasonTexts::chosenByModel;
                       });
}

Groups groups(const std::vector<Suggestion>& suggestions,
              const std::unordered_set<std::string>& pinnedIDs,
              const std::vector<std::string>& recentIDs) {
    // The caller's ids may be spelled differently from the suggestions', so each set is rebuilt in
    // canonical form before any lookup.
    std::unordered_set<std::string> pinned;
    for (const std::string& id : pinnedIDs) pinned.insert(Text::canonical(id));
    std::vector<Suggestion> pool;
    for (const Suggestion& suggestion : suggestions) {
        if (!pinned.contains(Text::canonical(suggestion.id()))) pool.push_back(suggestion);
    }

    Groups result;
    std::unordered_set<std::string> fitIDs;
    for (const Suggestion& suggestion : pool) {
        // Keeps the order of the ranking. A folder with evidence that comes after the group is
        // full is not recorded in `fitIDs`, so it can still appear under `recent`.
        if (result.mightFit.size() >= groupLimit) break;
        if (!hasEvidence(suggestion)) continue;
        result.mightFit.push_back(suggestion);
        fitIDs.insert(Text::canonical(suggestion.id()));
    }

    std::unordered_map<std::string, std::size_t> position;
    // `try_emplace` keeps the first position of a repeated id, which is its most recent use when
    // the list runs newest first.
    for (std::size_t i = 0; i < recentIDs.size(); ++i)
        position.try_emplace(Text::canonical(recentIDs[i]), i);
    std::vector<std::pair<std::size_t, Suggestion>> recent;
    for (const Suggestion& suggestion : pool) {
        const std::string id = Text::canonical(suggestion.id());
        const auto found = position.find(id);
        if (found == position.end() || fitIDs.contains(id)) continue;
        recent.emplace_back(found->second, suggestion);
    }
    // The pool is in ranking order, so the rows must be sorted by their place in `recentIDs`
    // before the cut to `groupLimit`; cutting first could drop the latest folder.
    std::stable_sort(recent.begin(), recent.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < recent.size() && i < groupLimit; ++i) {
        result.recent.push_back(std::move(recent[i].second));
    }
    return result;
}

// Settles the special cases first: a folder directly under a volume root, then a folder that is
// itself the place. Only the remaining folders are described by the pieces of their display path.
std::string location(const IndexedFolder& folder, const std::optional<std::string>& placeName,
                     const std::optional<std::string>& placePath, std::string_view home,
                     const PlatformLayout& layout) {
    const std::string parent = Path::parent(folder.path);
    const bool atHome = Text::canonicallyEqual(parent, Path::standardized(home));
    for (const std::string& root : layout.volumeRoots) {
        if (parent == root) return "Drive";
    }
    // The folder is the place itself, so naming the place would only repeat it; its parent is
    // shown instead, or "Top level" when the parent is not worth showing.
    if (placePath && *placePath == folder.path) {
        if (atHome) return "Home";
        const std::string shown = FolderSearch::displayPath(parent, home, layout);
        const bool inLibrary = !layout.userLibrary.empty() && shown.starts_with(layout.userLibrary);
        // A cloud mount's own folder has no place above it worth naming; a folder inside a
        // mount is named after the mount ("Dropbox").
        const bool isCloudStorage =
            !layout.cloudStorage.empty() &&
            Text::canonicallyEqual(parent,
                                   Path::appending(Path::standardized(home), layout.cloudStorage));
        if (!shown.empty() && !inLibrary && !isCloudStorage) return shown;
        return "Top level";
    }
    std::vector<std::string> pieces;
    for (const std::string& piece : pathComponents(folder.displayPath)) {
        std::string trimmed(Text::trimmedBlanks(piece));
        pieces.push_back(std::move(trimmed));
    }
    // The last piece is the folder itself, and only what lies above it is wanted: Documents,
    // Taxes, 2024 becomes "Documents / Taxes".
    if (!pieces.empty()) pieces.pop_back();
    // The place name goes in front unless the path already starts with it, so a place called
    // Documents is not shown as "Documents / Documents / Taxes".
    if (placeName && (pieces.empty() || pieces.front() != *placeName)) {
        pieces.insert(pieces.begin(), *placeName);
    }
    if (pieces.empty()) return atHome ? "Home" : "Top level";
    return Text::joined(pieces, " / ");
}

// Returns the first reason that has a short form, so the order of the reasons decides. A quoted
// term wins over the rest of its sentence: "You said “Invoice” belongs here" becomes “invoice” in
// its quotation marks. Time reasons have no short form and are passed over; with nothing else the
// result is empty.
std::optional<std::string> shortReason(const Suggestion& suggestion) {
    for (const std::string& reason : suggestion.reasons) {
        if (const auto open = reason.find(ReasonTexts::openQuote); open != std::string::npos) {
            const auto start = open + ReasonTexts::openQuote.size();
            const auto close = reason.find(ReasonTexts::closeQuote, start);
            // An unclosed or empty quotation gives no term, and the search moves on to the next
            // reason.
            if (close != std::string::npos && close > start) {
                return std::string(ReasonTexts::openQuote) +
                       Text::lowercased(std::string_view(reason).substr(start, close - start)) +
                       std::string(ReasonTexts::closeQuote);
            }
            continue;
        }
        if (reason == ReasonTexts::fileOften) return "filed here often";
        if (reason == ReasonTexts::sharesWords) return "shares words";
    }
    return std::nullopt;
}

std::string filedAgo(TimePoint filedAt, TimePoint now) {
    // A filing time later than `now` gives a negative difference and so also reads "just now".
    if (secondsBetween(filedAt, now) < 60) return "just now";
    return RelativeTime::phrase(filedAt, now, RelativeTime::Style::named);
}

// Joins the reasons into one sentence. For a folder filed into 30 seconds ago, "Last used",
// "Matches “Tax”" and "You file here often" become "You filed here just now, matches “Tax”, and
// you file here often."
std::string reasonSentence(const Suggestion& suggestion, TimePoint now) {
    std::vector<std::string> parts;
    bool timeAdded = false;
    for (const std::string& reason : suggestion.reasons) {
        if (isTimeReason(reason)) {
            // "Last used", "Recent" and "You filed here recently" all say when the user last filed
            // here, so the first one met speaks for them and the others are dropped.
            if (timeAdded) continue;
            timeAdded = true;
            const auto& filedAt = suggestion.folder.lastFiledAt;
            parts.push_back(filedAt ? "You filed here " + filedAgo(*filedAt, now)
                                    : std::string(ReasonTexts::filedRecently));
            continue;
        }
        if (std::find(parts.begin(), parts.end(), reason) == parts.end()) parts.push_back(reason);
    }
    if (parts.empty()) return {};
    std::string sentence = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // The last part takes ", and " even when there are only two.
        sentence += i + 1 == parts.size() ? ", and " : ", ";
        sentence += lowerFirst(parts[i]);
    }
    if (!sentence.ends_with('.')) sentence += '.';
    return sentence;
}

}  // namespace qv::WhereItGoes
