#include "text/NameTagger.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "support/CodePoints.h"
#include "support/Text.h"
#include "text/WordLists.h"

namespace qv {

namespace {

// --- word lists of our own -------------------------------------------------------------------

// Titles: the run after one is a name, whatever its words.
const std::unordered_set<std::string> titles = {"mr",   "mrs", "ms",   "miss", "mx",   "dr",
                                                "prof", "sir", "dame", "herr", "frau", "madam"};

// Greetings: the run after one is a name when a word of it is evidence.
const std::unordered_set<std::string> greetings = {"dear",  "hi",        "hello",   "hey",
                                                   "attn",  "attention", "geehrte", "geehrter",
                                                   "liebe", "lieber",    "hallo"};

// Capitalised words that are never part of a name: calendar words, labels and abbreviations
// of documents. Compared lower-cased.
const std::unordered_set<std::string> neverNames = [] {
    std::unordered_set<std::string> words = {
        "monday",    "tuesday", "wednesday",    "thursday",  "friday", "saturday", "sunday",
        "mon",       "tue",     "tues",         "wed",       "thu",    "thur",     "thurs",
        "fri",       "sat",     "sun",          "re",        "fwd",    "fw",       "ref",
        "tel",       "fax",     "mob",          "email",     "e-mail", "no",       "nr",
        "vat",       "iban",    "bic",          "swift",     "eur",    "usd",      "gbp",
        "chf",       "pdf",     "am",           "pm",        "dob",    "ok",       "regards",
        "sincerely", "yours",   "thanks",       "cheers",    "i",      "mwst",     "ust",
        "tax",       "pos",     "easter",       "christmas", "xmas",   "whitsun",  "hanukkah",
        "ramadan",   "diwali",  "thanksgiving", "halloween"};
    words.insert(WordLists::monthWords().begin(), WordLists::monthWords().end());
    return words;
}();

// Words that end an organisation's name. Legal forms are sure signs; the others count when the
// run holds evidence or stands inside a sentence. Legal forms that are also words or syllables
// ("As", "Spa", "Se") count only in capitals.
const std::unordered_set<std::string> legalFormsInCapitals = {
    "as", "ab", "se", "sa", "ag", "kg", "lp", "nv", "bv", "ug", "oy", "spa", "sas", "srl"};
const std::unordered_set<std::string> legalForms = {
    "ltd", "limited", "gmbh",        "inc", "incorporated", "llc", "llp",
    "plc", "corp",    "corporation", "co",  "ohg",          "gbr", "sarl"};
const std::unordered_set<std::string> organisationWords = {
    "bank",        "insurance",    "assurance",  "council",     "university", "college",
    "school",      "academy",      "hospital",   "clinic",      "practice",   "surgery",
    "group",       "holdings",     "partners",   "associates",  "architects", "solicitors",
    "consulting",  "consultants",  "analytics",  "solutions",   "services",   "service",
    "systems",     "technologies", "logistics",  "engineering", "foundation", "trust",
    "institute",   "agency",       "authority",  "department",  "ministry",   "society",
    "association", "club",         "stores",     "airlines",    "airways",    "hotel",
    "airport",     "museum",       "lettings",   "estates",     "properties", "company",
    "industries",  "laboratories", "labs",       "media",       "studio",     "studios",
    "pharmacy",    "police",       "commission", "committee",   "fund",       "union",
    "federation",  "network",      "motors",     "water",       "energy",     "electric",
    "telecom",     "railway",      "railways"};
// Words that end a street's or a place's name.
const std::unordered_set<std::string> placeWords = {
    "street", "road",  "avenue",    "lane",    "close",   "grove",     "terrace", "drive",
    "way",    "place", "square",    "park",    "gardens", "crescent",  "court",   "hill",
    "row",    "mews",  "boulevard", "station", "bridge",  "quay",      "wharf",   "green",
    "rise",   "walk",  "parade",    "palace",  "castle",  "cathedral", "abbey",   "centre",
    "center", "tower", "theatre",   "theater", "arena",   "stadium"};

// Lower-case words that may sit inside a name between capitalised words.
const std::unordered_set<std::string> particles = {"of", "van", "von", "de",  "der", "den", "la",
                                                   "le", "du",  "da",  "del", "di",  "dos", "zu"};

// Frequent lower-case function words of English and German; their balance tells which rules of
// capitalisation a text follows.
const std::unordered_set<std::string> englishMarkers = {
    "the",  "and", "of", "to", "for", "with", "is",     "are",  "you", "your", "we", "our", "this",
    "that", "on",  "in", "by", "be",  "will", "please", "from", "at",  "as",   "it", "not", "or"};
const std::unordered_set<std::string> germanMarkers = {
    "der",   "die",   "das",  "und", "für", "mit",   "von", "den",   "dem",    "ist",      "sind",
    "wir",   "ihnen", "ihre", "ihr", "bei", "auf",   "zu",  "nicht", "oder",   "eine",     "ein",
    "einer", "im",    "vom",  "zur", "zum", "bitte", "sie", "unser", "unsere", "innerhalb"};

// --- words and the gaps between them ---------------------------------------------------------

enum class Gap {
    join,      // a single space, or "&": the words may belong to one name
    initial,   // ". " after an initial or a title: the words may belong to one name
    comma,     // a comma: names end here, the sentence goes on
    sentence,  // the start of the text, a line, a sentence, a field or a column
};

struct Word {
    std::string text;
    std::size_t begin = 0;  // byte offsets in the tagged text
    std::size_t end = 0;
    Gap before = Gap::sentence;
    bool capitalised = false;
    bool allCapitals = false;
    bool hasDigit = false;
};

bool isWordCharacter(UChar32 c) {
    return u_isalpha(c) || u_isdigit(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

bool isApostrophe(UChar32 c) {
    return c == '\'' || c == 0x2019;
}

bool isLineBreak(UChar32 c) {
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x0B || c == 0x0C;
}

// The gap made of the characters between two words.
Gap classifyGap(std::string_view gap, const std::string& previousWord) {
    int spaces = 0;
    bool period = false;
    bool ampersand = false;
    for (std::size_t at = 0; at < gap.size();) {
        const Text::CodePoint c = Text::codePointAt(gap, at);
        at = c.end;
        if (isLineBreak(c.value) || c.value == '\t') return Gap::sentence;
        if (u_isUWhiteSpace(c.value)) {
            ++spaces;
        } else if (c.value == '.') {
            if (period) return Gap::sentence;  // an ellipsis
            period = true;
        } else if (c.value == '&') {
            ampersand = true;
        } else if (c.value == ',') {
            return Gap::comma;
        } else {
            return Gap::sentence;  // : ; ! ? brackets, quotes, dashes, bullets
        }
    }
    if (period) {
        const std::string lower = Text::lowercased(previousWord);
        const bool abbreviation = Text::graphemeCount(previousWord) == 1 || titles.contains(lower);
        return abbreviation && spaces == 1 ? Gap::initial : Gap::sentence;
    }
    if (ampersand) return spaces <= 2 ? Gap::join : Gap::sentence;
    return spaces <= 1 ? Gap::join : Gap::sentence;
}

// The end of the word that starts at `begin`: letters, digits and marks, with single
// apostrophes and hyphens between letters.
std::size_t wordEnd(std::string_view text, std::size_t begin) {
    std::size_t end = begin;
    while (end < text.size()) {
        const Text::CodePoint c = Text::codePointAt(text, end);
        if (isWordCharacter(c.value)) {
            end = c.end;
        } else if ((isApostrophe(c.value) || c.value == '-') && c.end < text.size() &&
                   u_isalpha(Text::codePointAt(text, c.end).value)) {
            end = c.end;
        } else {
            break;
        }
    }
    return end;
}

Word makeWord(std::string_view text, std::size_t begin, std::size_t end) {
    Word word;
    word.begin = begin;
    word.end = end;
    word.text = std::string(text.substr(begin, end - begin));
    const UChar32 first = Text::codePointAt(text, begin).value;
    word.capitalised = u_isupper(first) || u_istitle(first);
    bool letters = false;
    bool lowerCase = false;
    for (std::size_t at = begin; at < end;) {
        const Text::CodePoint c = Text::codePointAt(text, at);
        at = c.end;
        word.hasDigit = word.hasDigit || u_isdigit(c.value);
        letters = letters || u_isalpha(c.value);
        lowerCase = lowerCase || u_islower(c.value);
    }
    word.allCapitals = letters && !lowerCase && Text::graphemeCount(word.text) > 1;
    return word;
}

std::vector<Word> splitWords(std::string_view text) {
    std::vector<Word> words;
    std::size_t gapStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Text::CodePoint c = Text::codePointAt(text, at);
        if (!isWordCharacter(c.value)) {
            at = c.end;
            continue;
        }
        const std::size_t end = wordEnd(text, c.begin);
        Word word = makeWord(text, c.begin, end);
        word.before = words.empty() ? Gap::sentence
                                    : classifyGap(text.substr(gapStart, c.begin - gapStart),
                                                  words.back().text);
        words.push_back(std::move(word));
        gapStart = end;
        at = end;
    }
    return words;
}

// The word without a possessive ending ("Carter's" -> "Carter").
std::string withoutPossessive(const std::string& word) {
    for (std::string_view ending : {"'s", "\xE2\x80\x99s"}) {
        if (word.size() > ending.size() + 1 && word.ends_with(ending))
            return word.substr(0, word.size() - ending.size());
    }
    return word;
}

}  // namespace

// --- the tagger ------------------------------------------------------------------------------

namespace {

enum class Evidence { none, known, unknown };

class Tagging {
public:
    Tagging(const NameTagger::Lexicon& lexicon, std::string_view text)
        : lexicon_(lexicon), text_(text), words_(splitWords(text)), german_(readsAsGerman()) {}

    std::vector<std::string> names() {
        std::size_t i = 0;
        while (i < words_.size()) {
            if (!isNameWord(i)) {
                ++i;
                continue;
            }
            std::size_t end = runEnd(i);
            judge(i, end);
            i = end;
        }
        return std::move(found_);
    }

private:
    bool readsAsGerman() const {
        int english = 0;
        int german = 0;
        for (const Word& word : words_) {
            if (word.capitalised) continue;
            english += englishMarkers.contains(word.text) ? 1 : 0;
            german += germanMarkers.contains(word.text) ? 1 : 0;
        }
        return german > english;
    }

    std::string lower(std::size_t i) const {
        return Text::lowercased(withoutPossessive(words_[i].text));
    }

    // A capitalised word without digits that is not a calendar word, label or title.
    bool isNameWord(std::size_t i) const {
        const Word& word = words_[i];
        return word.capitalised && !word.hasDigit && !neverNames.contains(lower(i)) &&
               !titles.contains(lower(i)) && !greetings.contains(lower(i));
    }

    bool isParticle(std::size_t i) const {
        return !words_[i].capitalised && particles.contains(words_[i].text);
    }

    // One past the last word of the run that starts at `start`.
    std::size_t runEnd(std::size_t start) const {
        std::size_t end = start + 1;
        while (end < words_.size()) {
            const Gap gap = words_[end].before;
            if (gap != Gap::join && gap != Gap::initial) break;
            if (isNameWord(end)) {
                ++end;
                continue;
            }
            // A particle joins only when a capitalised word follows it directly.
            if (isParticle(end) && end + 1 < words_.size() && words_[end + 1].before == Gap::join &&
                isNameWord(end + 1)) {
                end += 2;
                continue;
            }
            break;
        }
        return end;
    }

    Evidence evidence(std::size_t i) const {
        const Word& word = words_[i];
        if (word.allCapitals || isParticle(i) || Text::graphemeCount(word.text) < 2)
            return Evidence::none;
        if (lexicon_.commonWords.empty()) return Evidence::none;
        const std::string lowered = lower(i);
        if (lexicon_.commonWords.contains(lowered)) {
            return isListedName(i) ? Evidence::known : Evidence::none;
        }
        // A compound of common words and letters ("X-ray", "Follow-up") is no name either.
        bool commonParts = lowered.find('-') != std::string::npos;
        std::size_t start = 0;
        while (commonParts && start <= lowered.size()) {
            const std::size_t dash = std::min(lowered.find('-', start), lowered.size());
            const std::string part = lowered.substr(start, dash - start);
            commonParts = Text::graphemeCount(part) == 1 || lexicon_.commonWords.contains(part);
            start = dash + 1;
        }
        return commonParts ? Evidence::none : Evidence::unknown;
    }

    bool isLegalForm(std::size_t i) const {
        const std::string lowered = lower(i);
        if (legalFormsInCapitals.contains(lowered)) return words_[i].allCapitals;
        return legalForms.contains(lowered);
    }

    // True when the word list holds the word capitalised as written.
    bool isListedName(std::size_t i) const {
        return lexicon_.knownNames.contains(withoutPossessive(words_[i].text));
    }

    // What stands before the run: a title, a greeting, or neither.
    enum class Lead { none, title, greeting };
    Lead leadOf(std::size_t start) const {
        if (start == 0) return Lead::none;
        const Gap gap = words_[start].before;
        if (gap != Gap::join && gap != Gap::initial) return Lead::none;
        const std::string previous = lower(start - 1);
        if (titles.contains(previous)) return Lead::title;
        if (greetings.contains(previous)) return Lead::greeting;
        return Lead::none;
    }

    void judge(std::size_t start, std::size_t end) {
        const Lead lead = leadOf(start);
        const bool atStart = words_[start].before == Gap::sentence && lead == Lead::none;
        const std::string last = lower(end - 1);
        std::size_t first = start;

        if (lead == Lead::title) {
            // "Mr Baker": the name, without common words that follow it on the line.
            std::size_t stop = end;
            while (stop > start + 1 && evidence(stop - 1) == Evidence::none) --stop;
            return accept(first, stop);
        }
        if (end - start >= 2 && isLegalForm(end - 1)) {
            const std::size_t trimmed = trimLeading(start, end - 1);
            return accept(trimmed == end - 1 ? start : trimmed, end);
        }
        if (german_) return judgeGerman(start, end, lead);
        if (end - start >= 2 && (organisationWords.contains(last) || placeWords.contains(last))) {
            // Here a word the list also knows in lower case ("Head of Customer Service") is no
            // evidence: the ending alone makes common words look like a name.
            first = trimLeading(start, end - 1, Evidence::unknown);
            if (first < end - 1) return accept(first, end);
            // Only common words: a street after its number ("9 Elm Grove") or a body named in
            // full inside a sentence ("the Valuation Office Agency"); two common words before
            // an organisation word are mostly a department ("our Customer Service team").
            const bool street = placeWords.contains(last);
            if (!atStart && (street || end - start >= 3)) return accept(start, end);
            return;
        }
        first = trimLeading(start, end);
        std::size_t stop = end;
        while (stop > first && (evidence(stop - 1) == Evidence::none || isParticle(stop - 1)))
            --stop;
        if (first >= stop) return;
        // Words the list knows both ways (Price, Mark, Reading) prove a name only after a
        // greeting; otherwise a word the list does not know in lower case must be there.
        bool unknown = false;
        for (std::size_t i = first; i < stop; ++i)
            unknown = unknown || evidence(i) == Evidence::unknown;
        // A short word alone is mostly an abbreviation (Qty, Reg, Inv) unless the list names it.
        if (stop - first == 1 && Text::graphemeCount(words_[first].text) <= 3 &&
            !isListedName(first))
            unknown = false;
        if (unknown || lead == Lead::greeting) accept(first, stop);
    }

    void judgeGerman(std::size_t start, std::size_t end, Lead lead) {
        // Nouns are capitalised: only a greeting's name or a listed first name followed by
        // another capitalised word is trusted.
        if (lead == Lead::greeting) return accept(start, end);
        for (std::size_t first = start; first + 1 < end; ++first) {
            if (isListedName(first) && !isParticle(first + 1)) return accept(first, end);
        }
    }

    bool hasEvidence(std::size_t first, std::size_t end) const {
        for (std::size_t i = first; i < end; ++i) {
            if (evidence(i) != Evidence::none) return true;
        }
        return false;
    }

    // The first word of [start, end) with evidence of a name (at least `needed`), or the
    // initial before one ("J. Pritchard"); `end` when there is none.
    std::size_t trimLeading(std::size_t start, std::size_t end,
                            Evidence needed = Evidence::known) const {
        std::size_t first = start;
        while (first < end && (evidence(first) < needed || isParticle(first))) {
            const bool initial = Text::graphemeCount(words_[first].text) == 1 && !isParticle(first);
            if (initial && first + 1 < end && evidence(first + 1) != Evidence::none) break;
            // "Hotel Avenida Palace", "University of Leeds": the organisation word leads.
            if (organisationWords.contains(lower(first)) && hasEvidence(first + 1, end)) break;
            ++first;
        }
        return first;
    }

    // Records the words [first, end) as written in the text, with the "&" and initials' dots
    // between them, without a possessive ending.
    void accept(std::size_t first, std::size_t end) {
        while (end > first && isParticle(end - 1)) --end;
        if (first >= end) return;
        const Word& last = words_[end - 1];
        const std::size_t stop =
            last.end - (last.text.size() - withoutPossessive(last.text).size());
        found_.emplace_back(text_.substr(words_[first].begin, stop - words_[first].begin));
    }

    const NameTagger::Lexicon& lexicon_;
    std::string_view text_;
    std::vector<Word> words_;
    bool german_ = false;
    std::vector<std::string> found_;
};

}  // namespace

NameTagger::NameTagger(Lexicon lexicon) : lexicon_(std::move(lexicon)) {}

const NameTagger& NameTagger::english() {
    static const NameTagger tagger(
        readWordLists({"/usr/share/dict/american-english", "/usr/share/dict/british-english"}));
    return tagger;
}

NameTagger::Lexicon NameTagger::readWordLists(const std::vector<std::string>& paths) {
    Lexicon lexicon;
    for (const std::string& path : paths) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line.ends_with("'s")) continue;
            const std::string lowered = Text::lowercased(line);
            if (lowered == line) {
                lexicon.commonWords.insert(line);
            } else {
                lexicon.knownNames.insert(line);
            }
        }
    }
    return lexicon;
}

std::vector<std::string> NameTagger::names(std::string_view text) const {
    return Tagging(lexicon_, text).names();
}

}  // namespace qv
