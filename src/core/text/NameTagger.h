#pragma once
// Finds the names of people, organisations and places in a text by rules of our own:
//  - a name is a run of capitalised words on one line, joined only by single spaces, "&",
//    initials ("J. Smith") and name particles ("of", "van", "de", ...); calendar words, labels
//    and titles never belong to one;
//  - a word is evidence of a name when the word list does not know it in lower case (Okafor,
//    Lindqvist); a word the list knows both ways (Carter, Price, Mark) is weak evidence; words the
//    list knows only in lower case (Invoice, Total, Statement) are trimmed from a run's ends;
//  - a run needs a word of full evidence, except after a greeting ("Hi Mark") or a title
//    ("Mr Baker"), and a short word alone (Qty, Ref) must be a name the list knows;
//  - a run ending in a legal form (Ltd, GmbH, Inc) is an organisation; one ending in another
//    organisation word (Bank, Council, Service) or a street word (Road, Lane) is kept whole when
//    it holds evidence, or, made only of common words, when it stands inside a line as a street
//    or as three or more words;
//  - in a text that reads as German every noun is capitalised, so only a greeting's name, a
//    legal form's run or a listed first name followed by another capitalised word count.
// A common word reported as a name is worse than a missed name, so doubtful cases are left out.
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
