#pragma once
// Finds the names of people, organisations and places in a text by rules of our own:
//  - a name is a run of capitalised words on one line, joined only by single spaces, "&",
//    initials ("J. Smith") and name particles ("of", "van", "de", ...);
//  - a word is evidence of a name when the word list does not know it in lower case (Lindqvist,
//    Okafor) or knows it only capitalised (Carter, Austria); words the list knows in lower case
//    (Invoice, Total, Statement) are trimmed from both ends of a run;
//  - a run ending in an organisation word (Ltd, GmbH, Bank, Council, ...) or a street word
//    (Road, Lane, ...) is kept whole;
//  - a capitalised word that starts a sentence, a line or a field proves little, so it needs a
//    word the list does not know at all; after a title (Mr, Dr, Frau, ...) a run is a name;
//  - in a text that reads as German every noun is capitalised, so only runs with stronger signs
//    (a title, an organisation ending, a known first name in a run of two or more) count.
// A common word reported as a name is worse than a missed name, so every doubtful case is left
// out.
//
// Immutable after construction; safe from any thread at once. Nothing throws.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv {

class NameTagger final {
public:
    // Words as a word list spells them: the lower-case entries are common words, the
    // capitalised ones are names the list knows.
    struct Lexicon {
        std::unordered_set<std::string> commonWords;
        std::unordered_set<std::string> knownNames;
    };

    explicit NameTagger(Lexicon lexicon);

    // The tagger over the system's English word lists (/usr/share/dict: American and British
    // spelling); built once on first use. Without the lists no word is evidence of a name, and
    // only titles and organisation and street endings find names.
    static const NameTagger& english();

    // The lexicon of the word-list files at `paths` (one word per line; possessive forms are
    // skipped); files that cannot be read add nothing.
    static Lexicon readWordLists(const std::vector<std::string>& paths);

    // The names in `text`, in text order, as written (repeats kept).
    std::vector<std::string> names(std::string_view text) const;

private:
    Lexicon lexicon_;
};

}  // namespace qv
