#include "crash/CrashText.h"

#include <cstring>
#include <utility>

namespace qv::CrashText {
namespace {

constexpr std::string_view openers = "\"'`([<{";
constexpr std::string_view closers = "\"'`)]>}";
constexpr std::string_view trailingPunctuation = ",;:.!?\"'`)]>}";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Letters, digits, "_" and every byte of a non-ASCII character count as part of a word, so a
// name is only matched where it stands on its own.
bool isWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '_' || byte >= 0x80;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

void putWithoutUserName(std::string_view text, std::string_view user, BoundedWriter& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t after = i + user.size();
        const bool wholeWord = !user.empty() && after <= text.size() &&
                               (i == 0 || !isWordByte(text[i - 1])) &&
                               (after == text.size() || !isWordByte(text[after]));
        if (wholeWord && equalIgnoringAsciiCase(text.substr(i, user.size()), user)) {
            out.put(userPlaceholder);
            i = after;
        } else {
            out.put(text[i]);
            ++i;
        }
    }
}

bool isQuote(char c) {
    return c == '"' || c == '\'' || c == '`';
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of the run opened at `at` that is scrubbed: a quoted run closed on the same line by a
// quote that ends a word (the apostrophe in "user's" closes nothing), or a bracketed run closed
// on the same line that holds a "/"; else npos.
std::size_t scrubbedRunEnd(std::string_view text, std::size_t at) {
    const char closer = closers[openers.find(text[at])];
    const bool quoted = isQuote(text[at]);
    for (std::size_t end = at + 1; end < text.size() && text[end] != '\n'; ++end) {
        if (text[end] != closer) continue;
        if (quoted) {
            if (end + 1 < text.size() && isWordByte(text[end + 1])) continue;
            return end;
        }
        const std::string_view inside = text.substr(at + 1, end - at - 1);
        return inside.find('/') != std::string_view::npos ? end : std::string_view::npos;
    }
    return std::string_view::npos;
}

// Where the file name in `word` (which holds no "/") begins and ends, leaving out the brackets
// or quotes that open it and the punctuation that ends it; npos as the beginning when the word
// is no file name.
std::pair<std::size_t, std::size_t> fileNameIn(std::string_view word) {
    constexpr auto none = std::pair{std::string_view::npos, std::string_view::npos};
    std::size_t begin = 0;
    while (begin < word.size() && openers.find(word[begin]) != std::string_view::npos) ++begin;
    std::size_t end = word.size();
    while (end > begin && trailingPunctuation.find(word[end - 1]) != std::string_view::npos) --end;
    const std::string_view name = word.substr(begin, end - begin);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return none;
    const std::string_view extension = name.substr(dot + 1);
    if (extension.size() < 2 || extension.size() > 10) return none;
    bool letter = false;
    for (const char c : extension) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c)) return none;
        letter = letter || isAsciiLetter(c);
    }
    return letter ? std::pair{begin, end} : none;
}

// Where the unquoted path-like run that starts at `at` ends: at the line's end or at the first
// ": " or "; " after `at`.
std::size_t pathRunEnd(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r' &&
           !((text[end] == ':' || text[end] == ';') && end + 1 < text.size() &&
             text[end + 1] == ' ')) {
        ++end;
    }
    return end;
}

}  // namespace

void BoundedWriter::put(std::string_view text) noexcept {
    const std::size_t room = capacity_ - size_;
    const std::size_t count = text.size() < room ? text.size() : room;
    std::memcpy(data_ + size_, text.data(), count);
    size_ += count;
}

void scrubFreeText(std::string_view text, std::string_view userName, BoundedWriter& out) noexcept {
    // Where the clause under way began in `out`: the first word after the last boundary, from
    // which a file name is taken to begin. None while no word followed the boundary yet.
    constexpr std::size_t none = std::string_view::npos;
    std::size_t clause = none;
    bool atBoundary = true;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isSpace(c)) {
            out.put(c);
            if (c == '\n' || c == '\r') atBoundary = true;
            ++i;
            continue;
        }
        if (openers.find(c) != std::string_view::npos) {
            const std::size_t end = scrubbedRunEnd(text, i);
            out.put(c);
            if (end == std::string_view::npos) {
                ++i;
            } else {
                const std::string_view inside = text.substr(i + 1, end - i - 1);
                out.put(inside.find('/') != std::string_view::npos ? pathPlaceholder
                                                                   : textPlaceholder);
                out.put(text[end]);
                i = end + 1;
            }
            atBoundary = true;
            continue;
        }
        std::size_t wordEnd = i;
        while (wordEnd < text.size() && !isSpace(text[wordEnd])) ++wordEnd;
        const std::string_view word = text.substr(i, wordEnd - i);
        if (atBoundary) {
            clause = out.size();
            atBoundary = false;
        }
        if (word.find('/') == std::string_view::npos) {
            const auto [nameBegin, nameEnd] = fileNameIn(word);
            if (nameBegin == std::string_view::npos) {
                putWithoutUserName(word, userName, out);
                const char last = word.back();
                atBoundary = (last == ':' || last == ';') && wordEnd < text.size();
            } else {
                // The name takes the clause it ends with it.
                if (clause != none && clause < out.size()) {
                    out.cutTo(clause);
                } else {
                    out.put(word.substr(0, nameBegin));
                }
                out.put(namePlaceholder);
                out.put(word.substr(nameEnd));
                atBoundary = true;
            }
            i = wordEnd;
            continue;
        }
        const std::size_t runEnd = pathRunEnd(text, i);
        std::size_t kept = runEnd;
        while (kept > i && (isSpace(text[kept - 1]) ||
                            trailingPunctuation.find(text[kept - 1]) != std::string_view::npos)) {
            --kept;
        }
        out.put(pathPlaceholder);
        out.put(text.substr(kept, runEnd - kept));
        atBoundary = true;
        i = runEnd;
    }
}

void scrubStackLine(std::string_view line, std::string_view userName, BoundedWriter& out) noexcept {
    // "module(symbol+offset)[address]": the module is everything before the bracket that opens
    // the symbol part, which the line's last ")[" closes.
    const std::size_t close = line.rfind(")[");
    const std::size_t open =
        close == std::string_view::npos ? std::string_view::npos : line.rfind('(', close);
    if (open == std::string_view::npos) {
        scrubFreeText(line, userName, out);
        return;
    }
    const std::string_view module = line.substr(0, open);
    const std::size_t slash = module.rfind('/');
    putWithoutUserName(slash == std::string_view::npos ? module : module.substr(slash + 1),
                       userName, out);
    putWithoutUserName(line.substr(open), userName, out);
}

}  // namespace qv::CrashText
