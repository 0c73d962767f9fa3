/*
 * Brings UTF-8 text into ICU's UTF-16 strings, works on it there and converts back, with shortcuts
 * on the bytes where text is pure ASCII. The comparisons differ in how much they erase: nfc and
 * canonical unify equivalent spellings, while foldedUnicode, which serves foldedKey and the
 * equality and search that ignore case and diacritics, also drops marks and case. Costly ICU
 * objects are kept between calls: a break iterator per thread, and one collator for the process,
 * used under a mutex. Where ICU reports an error, callers get a plainer answer, such as
 * unnormalised text or a count of code points, and are not told.
 */
#include "support/Text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "support/CodePoints.h"

namespace qv::Text {
namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

const icu::Normalizer2& nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    return *icu::Normalizer2::getNFCInstance(status);
}

const icu::Normalizer2& nfdNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    return *icu::Normalizer2::getNFDInstance(status);
}

// On an ICU error the input comes back as it was, so callers have text to work with in either
// case.
icu::UnicodeString normalized(const icu::Normalizer2& normalizer, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = normalizer.normalize(text, status);
    return U_SUCCESS(status) ? out : text;
}

// Decomposing first makes an accent a code point of its own that can be left out: "É" becomes "E"
// and U+0301, the mark is dropped, and folding leaves "e". A letter without a decomposition, such
// as "ø", keeps its stroke. The final form C joins what decomposition split but the loop kept,
// such as Hangul syllables.
icu::UnicodeString foldedUnicode(std::string_view text) {
    icu::UnicodeString decomposed = normalized(nfdNormalizer(), toUnicode(text));
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
        // A code point above U+FFFF fills two UTF-16 units; a step of one would read its second
        // half as a character.
        i += U16_LENGTH(c);
    }
    // Full folding can lengthen the text: "ß" becomes "ss".
    stripped.foldCase(U_FOLD_CASE_DEFAULT);
    return normalized(nfcNormalizer(), stripped);
}

// This thread's iterator over user-perceived characters, or null when ICU cannot make one.
// Made once per thread because making one costs far more than using it.
icu::BreakIterator* characterBreaks() {
    // The iterator holds a text and a position, so threads must not share it, and a caller has to
    // call setText before moving it. A failed creation is kept too: null is then this thread's
    // answer on later calls.
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return iterator.get();
}

}  // namespace

bool isAscii(std::string_view text) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the test without the
    // cast.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string nfc(std::string_view text) {
    if (isAscii(text)) return std::string(text);
    return toUtf8(normalized(nfcNormalizer(), toUnicode(text)));
}

std::string canonical(std::string_view text) {
    // Decoding puts U+FFFD in place of bad bytes, which would make different raw file names
    // (two distinct folders) one key; such texts stay as they are.
    return isValidUtf8(text) ? nfc(text) : std::string(text);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    return a == b || canonical(a) == canonical(b);
}

std::size_t graphemeCount(std::string_view text) {
    if (text.empty()) return 0;
    if (isAscii(text)) {
        // Every ASCII character stands alone except CR LF, which is one character.
        std::size_t count = text.size();
        // "a\r\nb" has four bytes and one CR LF pair, so it counts as 3.
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i - 1] == '\r' && text[i] == '\n') --count;
        }
        return count;
    }
    const icu::UnicodeString unicode = toUnicode(text);
    icu::BreakIterator* it = characterBreaks();
    if (it == nullptr) return static_cast<std::size_t>(unicode.countChar32());
    // The iterator refers to `unicode` without copying it, so the string must live unchanged until
    // the loop ends.
    it->setText(unicode);
    std::size_t count = 0;
    // next() gives the end of one character after another, so the boundaries can be counted: "e"
    // followed by U+0301 has its first boundary at 2, then DONE, which makes 1.
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) ++count;
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (count == 0 || text.empty()) return {};
    const icu::UnicodeString unicode = toUnicode(text);
    icu::BreakIterator* it = characterBreaks();
    if (it == nullptr) return std::string(text);
    it->setText(unicode);
    int32_t end = 0;
    for (std::size_t taken = 0; taken < count; ++taken) {
        const int32_t next = it->next();
        // `end` stays at the last boundary reached, so a `count` beyond the text takes all of it.
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    return toUtf8(unicode.tempSubString(0, end));
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    icu::UnicodeString unicode = toUnicode(text);
    // The root locale keeps the result the same for all users; Turkish rules would turn "I" into a
    // dotless "ı".
    unicode.toLower(icu::Locale::getRoot());
    return toUtf8(unicode);
}

std::string caseFolded(std::string_view text) {
    icu::UnicodeString unicode = toUnicode(text);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return toUtf8(unicode);
}

std::string foldedKey(std::string_view text) {
    // ASCII has no diacritics, and folding its case is lower-casing it.
    if (isAscii(text)) return lowercased(text);
    return toUtf8(foldedUnicode(text));
}

bool equalIgnoringCaseAndDiacritics(std::string_view a, std::string_view b) {
    return foldedUnicode(a) == foldedUnicode(b);
}

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle) {
    const icu::UnicodeString foldedNeedle = foldedUnicode(needle);
    // A needle of nothing but non-spacing marks folds to empty too, and is then found in every
    // text.
    return foldedNeedle.isEmpty() || foldedUnicode(haystack).indexOf(foldedNeedle) >= 0;
}

int compareLocalized(std::string_view a, std::string_view b) {
    static std::once_flag once;
    static std::unique_ptr<icu::Collator> collator;
    static std::mutex mutex;
    // The locale is read on the first call, so a later change of the default locale does not alter
    // the order within this process.
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        // A C or POSIX environment maps to ICU's "en_US_POSIX", whose collation is byte order;
        // users there still expect the ordinary order, which the root collation gives.
        const icu::Locale& current = icu::Locale::getDefault();
        const bool posix = std::string_view(current.getVariant()) == "POSIX";
        collator.reset(
            icu::Collator::createInstance(posix ? icu::Locale::getRoot() : current, status));
        if (U_FAILURE(status)) {
            collator.reset();
            return;
        }
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    });
    // Without a collator the order is that of UTF-16 code units, with no numeric ordering.
    if (!collator) return toUnicode(a).compare(toUnicode(b));
    UErrorCode status = U_ZERO_ERROR;
    std::lock_guard lock(mutex);  // Collator::compare is const, but keep one user at a time.
    const UCollationResult result =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

std::string joined(std::span<const std::string> parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves `i` past the sequence and sets `c` negative when it is ill-formed, which
        // covers truncated and overlong forms and encoded surrogates.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

bool isBlank(UChar32 character) {
    // A negative value, which ICU's macros give for bad bytes, is not blank, so trimming stops at
    // it.
    return character == '\t' || (character >= 0 && u_charType(character) == U_SPACE_SEPARATOR);
}

std::string_view trimmedBlanks(std::string_view text) {
    // One forward pass finds both ends: `first` settles at the first non-blank character and `end`
    // moves past each later one. For " a b " they finish as 1 and 4, giving "a b" with its inner
    // space. In an all-blank text neither moves, so `first < end` fails and the view is empty.
    std::size_t first = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint c = codePointAt(text, at);
        at = c.end;
        if (isBlank(c.value)) continue;
        first = std::min(first, c.begin);
        end = c.end;
    }
    return first < end ? text.substr(first, end - first) : std::string_view();
}

}  // namespace qv::Text
