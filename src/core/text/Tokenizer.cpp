#include "text/Tokenizer.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "support/Text.h"

namespace qv::Tokenizer {
namespace {

// The classes of one user-perceived character.
struct CharacterClass {
    bool letter = false;
    bool number = false;
    bool lower = false;
    bool upper = false;

    bool partOfWord() const { return letter || number; }
};

CharacterClass classifyAscii(char c) {
    CharacterClass cls;
    cls.lower = c >= 'a' && c <= 'z';
    cls.upper = c >= 'A' && c <= 'Z';
    cls.letter = cls.lower || cls.upper;
    cls.number = c >= '0' && c <= '9';
    return cls;
}

CharacterClass classifyCluster(const icu::UnicodeString& cluster) {
    CharacterClass cls;
    const UChar32 first = cluster.char32At(0);
    cls.letter = u_hasBinaryProperty(first, UCHAR_ALPHABETIC);
    cls.number = u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;

    const bool singleScalar = cluster.countChar32() == 1;
    bool changesLower = false;
    bool changesUpper = false;
    if (singleScalar) {
        // For one scalar these properties say exactly whether its full default mappings change
        // it, without building the mapped text.
        changesLower = u_hasBinaryProperty(first, UCHAR_CHANGES_WHEN_LOWERCASED);
        changesUpper = u_hasBinaryProperty(first, UCHAR_CHANGES_WHEN_UPPERCASED);
    } else {
        icu::UnicodeString lowered(cluster);
        lowered.toLower(icu::Locale::getRoot());
        icu::UnicodeString uppered(cluster);
        uppered.toUpper(icu::Locale::getRoot());
        changesLower = lowered != cluster;
        changesUpper = uppered != cluster;
    }
    const bool cased =
        (singleScalar && u_hasBinaryProperty(first, UCHAR_CASED)) || changesLower || changesUpper;
    cls.lower =
        (singleScalar && u_hasBinaryProperty(first, UCHAR_LOWERCASE)) || (!changesLower && cased);
    cls.upper =
        (singleScalar && u_hasBinaryProperty(first, UCHAR_UPPERCASE)) || (!changesUpper && cased);
    return cls;
}

// Walks the text as (character bytes, class) pairs, calling `visit` for each.
template <typename Visit>
void forEachCharacter(std::string_view text, Visit&& visit) {
    if (Text::isAscii(text)) {
        // Every ASCII character is its own cluster, except CR LF, which is no word character.
        for (std::size_t i = 0; i < text.size(); ++i)
            visit(text.substr(i, 1), classifyAscii(text[i]));
        return;
    }

    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    thread_local std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }();
    std::string bytes;
    const auto visitRange = [&](int32_t start, int32_t end) {
        const icu::UnicodeString cluster = unicode.tempSubString(start, end - start);
        bytes.clear();
        cluster.toUTF8String(bytes);
        visit(std::string_view(bytes), classifyCluster(cluster));
    };
    if (!characters) {
        // ICU without its segmentation data: one scalar per character rather than no result.
        for (int32_t start = 0, end = 0; start < unicode.length(); start = end) {
            end = unicode.moveIndex32(start, 1);
            visitRange(start, end);
        }
        return;
    }
    characters->setText(unicode);
    int32_t start = characters->first();
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        visitRange(start, end);
    }
}

bool breaksBefore(const CharacterClass& previous, const CharacterClass& current) {
    return (previous.lower && current.upper) || (previous.letter && current.number) ||
           (previous.number && current.letter);
}

// Calls `visit` with each word of the text in order (as `split` gives them); the view is valid
// during the call only.
template <typename Visit>
void forEachWord(std::string_view text, Visit&& visit) {
    CharacterClass previous;
    if (Text::isAscii(text)) {
        // Every ASCII character is its own character: words are slices of the text itself.
        std::size_t start = std::string_view::npos;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const CharacterClass cls = classifyAscii(text[i]);
            if (!cls.partOfWord()) {
                if (start != std::string_view::npos) visit(text.substr(start, i - start));
                start = std::string_view::npos;
            } else if (start == std::string_view::npos) {
                start = i;
            } else if (breaksBefore(previous, cls)) {
                visit(text.substr(start, i - start));
                start = i;
            }
            previous = cls;
        }
        if (start != std::string_view::npos) visit(text.substr(start));
        return;
    }
    std::string word;
    bool hasPrevious = false;
    forEachCharacter(text, [&](std::string_view character, const CharacterClass& cls) {
        if (!cls.partOfWord()) {
            if (!word.empty()) visit(std::string_view(word));
            word.clear();
        } else {
            if (hasPrevious && !word.empty() && breaksBefore(previous, cls)) {
                visit(std::string_view(word));
                word.clear();
            }
            word.append(character);
        }
        previous = cls;
        hasPrevious = true;
    });
    if (!word.empty()) visit(std::string_view(word));
}

}  // namespace

std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> words;
    forEachWord(text, [&](std::string_view word) { words.emplace_back(word); });
    return words;
}

void forEachRun(std::string_view text, const std::function<void(std::string_view)>& visit) {
    std::string run;
    forEachCharacter(text, [&](std::string_view character, const CharacterClass& cls) {
        if (cls.partOfWord()) {
            run.append(character);
        } else if (!run.empty()) {
            visit(run);
            run.clear();
        }
    });
    if (!run.empty()) visit(run);
}

void forEachLowerWord(std::string_view text, const std::function<void(std::string_view)>& visit) {
    std::string lowered;
    forEachWord(text, [&](std::string_view word) {
        if (Text::isAscii(word)) {
            // Every ASCII character is one character, and lower-casing maps letters alone.
            if (word.size() < 2) return;
            lowered = word;
            for (char& c : lowered) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
        } else {
            lowered = Text::lowercased(word);
            if (Text::graphemeCount(lowered) < 2) return;
        }
        visit(lowered);
    });
}

void forEachToken(std::string_view text, const std::function<void(std::string_view)>& visit) {
    forEachLowerWord(text, [&](std::string_view word) {
        if (!isStopword(word)) visit(word);
    });
}

std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> kept;
    // Keyed by the canonical form, so a token written once composed and once decomposed is kept
    // once (the first spelling wins).
    std::unordered_set<std::string> seen;
    forEachToken(text, [&](std::string_view token) {
        if (seen.insert(Text::nfc(token)).second) kept.emplace_back(token);
    });
    return kept;
}

std::string humanize(std::string_view text) {
    return Text::joined(split(text), " ");
}

const std::unordered_set<std::string>& stopwords() {
    static const std::unordered_set<std::string> words{
        "the",   "a",     "an",  "of",       "and",      "to",   "for",  "copy",
        "final", "draft", "new", "untitled", "document", "file", "scan", "scanned",
        "image", "img",   "pdf", "doc",      "version",  "v1",   "v2"};
    return words;
}

bool isStopword(std::string_view word) {
    // No stop word is long, so a longer word is told apart without a copy.
    static const std::size_t longest = [] {
        std::size_t most = 0;
        for (const std::string& stop : stopwords()) most = std::max(most, stop.size());
        return most;
    }();
    return word.size() <= longest && stopwords().contains(std::string(word));
}

}  // namespace qv::Tokenizer
