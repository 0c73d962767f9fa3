/*
 * Builds the ranking record of a file by picking a reader for its kind, joining the words of its
 * name, the text read and the download host into one string, and running the name, date and token
 * finders over that string. A second path, from `imageTitle` through `titleFromLines` to
 * `sanitizedFilename`, turns recognised lines into a proposed file name. Failure travels as an
 * empty string, an empty list or no value, so one unreadable part leaves the others intact. Text
 * is UTF-8 throughout and is stepped through by code point or counted in graphemes where
 * characters matter.
 */
#include "capture/FeatureExtractor.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <unordered_set>

#include "platform/ContentType.h"
#include "platform/DocumentReading.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileHead.h"
#include "platform/PreferredLanguages.h"
#include "platform/RecognitionModels.h"
#include "support/CodePoints.h"
#include "support/Path.h"
#include "support/Text.h"
#include "text/DateDetector.h"
#include "text/Embedder.h"
#include "text/NameTagger.h"
#include "text/Tokenizer.h"

namespace qv::FeatureExtractor {

namespace {

constexpr std::size_t maxEntities = 12;
constexpr std::size_t maxDates = 5;
constexpr int pdfPages = 2;
// A UTF-8 code point takes at most four bytes, so this many bytes per character is enough for text
// of one code point per character.
constexpr std::size_t textBytesPerChar = 4;

struct KindRow {
    FileKind kind;
    std::vector<std::string_view> extensions;
};

// Extensions are listed in lower case without the dot, as `kind` compares them exactly. One that
// stands in no row makes `kind` look at the content instead.
const std::array<KindRow, 7>& kindTable() {
    static const std::array<KindRow, 7> table = {{
        {FileKind::pdf, {"pdf"}},
        {FileKind::image,
         {"png", "jpg", "jpeg", "heic", "heif", "tiff", "tif", "gif", "bmp", "webp"}},
        {FileKind::document, {"doc", "docx", "pages", "rtf", "odt"}},
        {FileKind::spreadsheet, {"xls", "xlsx", "numbers", "csv", "tsv", "ods"}},
        {FileKind::presentation, {"ppt", "pptx", "key", "odp"}},
        {FileKind::text, {"txt", "md", "markdown", "log", "json", "xml", "yaml", "yml"}},
        {FileKind::archive, {"zip", "tar", "gz", "rar", "7z", "dmg"}},
    }};
    return table;
}

// UTF-8 with U+FFFD in place of every invalid or cut-off sequence.
std::string decodedUtf8(std::string_view bytes) {
    std::string decoded;
    decoded.reserve(bytes.size());
    // Valid sequences are copied byte for byte. The replacement takes three bytes, so "a", one
    // invalid byte and "b" grow from three bytes to five, past what was reserved.
    for (std::size_t at = 0; at < bytes.size();) {
        const Text::CodePoint c = Text::codePointAt(bytes, at);
        if (c.value < 0) {
            decoded += "\xEF\xBF\xBD";
        } else {
            decoded.append(bytes.substr(c.begin, c.end - c.begin));
        }
        at = c.end;
    }
    return decoded;
}

NumericDateOrder numericDateOrder() {
    const std::vector<std::string> languages = PreferredLanguages::current();
    // Only the first preferred language counts: with "en-US" in front 03/04 is 4 March, with
    // "en-GB" or no language at all it is 3 April.
    const bool us = !languages.empty() && languages.front().ends_with("-US");
    return us ? NumericDateOrder::monthFirst : NumericDateOrder::dayFirst;
}

std::string internetDateTime(const DetectedDate& date) {
    std::tm local{};
    // `std::tm` counts years from 1900 and months from 0, so 15 March 2024 is stored as 124, 2 and
    // 15.
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    // Noon keeps the calendar day when the time is turned into UTC, for zones from eleven hours
    // behind to twelve hours ahead; midnight would slip to the day before in every zone ahead of
    // UTC.
    local.tm_hour = date.hasTime ? date.hour : 12;
    local.tm_min = date.minute;
    local.tm_sec = date.second;
    // A negative value lets `mktime` work out whether daylight saving time applied on that date.
    local.tm_isdst = -1;
    const std::time_t moment = std::mktime(&local);
    std::tm utc{};
    // An empty result tells `detectedDates` to leave the date out.
    if (moment == static_cast<std::time_t>(-1) || gmtime_r(&moment, &utc) == nullptr) return {};
    std::array<char, 32> buffer{};
    const std::size_t written =
        std::strftime(buffer.data(), buffer.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(buffer.data(), written);
}

// Trims whitespace and line breaks from both ends.
std::string trimmed(std::string_view text) {
    std::optional<std::size_t> begin;
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Text::CodePoint c = Text::codePointAt(text, at);
        // `begin` is set once and `end` moves with every character that is not whitespace, so
        // inner spaces stay: "  Annual Report " gives "Annual Report".
        if (!u_isUWhiteSpace(c.value)) {
            if (!begin) begin = c.begin;
            end = c.end;
        }
        at = c.end;
    }
    if (!begin) return {};
    return std::string(text.substr(*begin, end - *begin));
}

}  // namespace

FileFeatures features(const std::string& path, std::size_t maxTextChars) {
    const std::string filename = Path::lastComponent(path);
    const std::string ext = Text::lowercased(Path::extension(filename));
    const FileKind fileKind = kind(ext, path);
    std::string text;
    switch (fileKind) {
        case FileKind::text:
            text = plainText(path, maxTextChars);
            break;
        case FileKind::image:
            text = ocrText(path, maxTextChars);
            break;
        case FileKind::pdf:
            text = pdfText(path, maxTextChars);
            break;
        // The other kinds have no text reader here, so their features rest on the file name and
        // the download host.
        default:
            break;
    }
    std::string combined;
    // With the name words "invoice" and "march" and the text "Total due", `combined` becomes
    // "invoice march. Total due", with the host after another full stop. The name goes in without
    // its extension.
    for (const std::string& word : Tokenizer::split(Path::removingExtension(filename))) {
        if (!combined.empty()) combined += ' ';
        combined += word;
    }
    const std::optional<std::string> domain = sourceDomain(path);
    if (!text.empty()) combined += ". " + text;
    if (domain) combined += ". " + *domain;

    FileFeatures result;
    result.path = path;
    result.filename = filename;
    result.ext = ext;
    result.kind = fileKind;
    result.entities = namedEntities(combined);
    if (!combined.empty()) result.detectedDates = detectedDates(combined);
    result.tokens = Tokenizer::tokens(combined);
    // Taken from the text alone, without name or host, and cut between graphemes so that a letter
    // is not parted from its accent.
    result.textSnippet = Text::graphemePrefix(text, maxTextChars);
    result.sourceDomain = domain;
    return result;
}

FileKind kind(std::string_view extension, const std::string& path) {
    // A listed extension settles the kind without opening the file, so a text file named "a.pdf"
    // counts as a PDF. Only an unlisted or absent extension leads to sniffing.
    for (const KindRow& row : kindTable()) {
        if (std::find(row.extensions.begin(), row.extensions.end(), extension) !=
            row.extensions.end())
            return row.kind;
    }
    const std::optional<std::string> type = ContentType::sniff(path);
    if (!type) return FileKind::other;
    if (ContentType::conformsToPdf(*type)) return FileKind::pdf;
    if (ContentType::conformsToImage(*type)) return FileKind::image;
    if (ContentType::conformsToPlainText(*type)) return FileKind::text;
    return FileKind::other;
}

std::optional<std::string> sourceDomain(const std::string& path) {
    std::optional<std::string> address =
        ExtendedAttributes::read(path, ExtendedAttributes::originUrl);
    if (!address) return std::nullopt;
    // Some writers end the value with a NUL or a line break.
    while (!address->empty() && (address->back() == '\0' || address->back() == '\n' ||
                                 address->back() == '\r' || address->back() == ' ')) {
        // Left in place, such a byte could end up in the host, and `hostOfAddress` refuses hosts
        // with spaces or control characters.
        address->pop_back();
    }
    // A quick test that lets "https" through as well; the real parsing is left to `hostOfAddress`.
    if (!address->starts_with("http")) return std::nullopt;
    return hostOfAddress(*address);
}

std::optional<std::string> imageTitle(const std::string& path) {
    return titleFromLines(DocumentReading::recognizedLines(
                              path, TextRecognizer::imageSide(RecognitionLevel::accurate),
                              ocrLanguages(), accurateRecognitionBudget)
                              .value);
}

const std::vector<std::string>& ocrLanguages() {
    // The first call pays for the lookup while other callers wait. A later change of the preferred
    // languages is not seen by the running process.
    static const std::vector<std::string> languages =
        chooseOcrLanguages(RecognitionModels::supportedLanguages(), PreferredLanguages::current());
    return languages;
}

std::string pdfText(const std::string& path, std::size_t maxChars) {
    std::string collected;
    for (const std::string& page : DocumentReading::pdfPageTexts(path, pdfPages, maxChars).value) {
        collected += page;
        // Keeps the last word of a page apart from the first word of the next one.
        collected += '\n';
    }
    return Embedder::normalize(collected, maxChars);
}

std::string ocrText(const std::string& path, std::size_t maxChars) {
    std::string joined;
    for (const RecognizedLine& line :
         DocumentReading::recognizedLines(path, TextRecognizer::imageSide(RecognitionLevel::fast),
                                          ocrLanguages(), fastRecognitionBudget)
             .value) {
        if (!joined.empty()) joined += ' ';
        joined += line.text;
    }
    return Embedder::normalize(joined, maxChars);
}

std::string plainText(const std::string& path, std::size_t maxChars) {
    // The division tests for overflow before multiplying: 1000 characters allow 4000 bytes, and a
    // limit too large to multiply becomes the largest size instead of wrapping round to a small
    // one.
    const std::size_t maxBytes =
        maxChars > SIZE_MAX / textBytesPerChar ? SIZE_MAX : textBytesPerChar * maxChars;
    const std::optional<std::string> head = FileHead::read(path, maxBytes);
    // UTF-16 text with Latin letters also holds NUL bytes and so gives nothing.
    if (!head || head->find('\0') != std::string::npos) return {};
    return Embedder::normalize(decodedUtf8(*head), maxChars);
}

std::vector<std::string> namedEntities(std::string_view text) {
    std::vector<std::string> entities;
    if (text.empty()) return entities;
    std::unordered_set<std::string> seen;
    for (std::string& name : NameTagger::english().names(text)) {
        // Counted in graphemes, so a single accented letter is refused even when it takes several
        // bytes.
        if (Text::graphemeCount(name) < 2) continue;
        // The key is lower-cased and composed, so "Paris" and "PARIS" are one name, as are two
        // encodings of the same accented letter. The spelling met first is the one returned.
        if (!seen.insert(Text::nfc(Text::lowercased(name))).second) continue;
        entities.push_back(std::move(name));
        if (entities.size() == maxEntities) break;
    }
    return entities;
}

std::vector<std::string> detectedDates(std::string_view text) {
    std::vector<std::string> dates;
    // The limit applies to the dates found, so the result is shorter when one of them cannot be
    // converted.
    for (const DetectedDate& date : DateDetector::detect(text, numericDateOrder(), maxDates)) {
        std::string formatted = internetDateTime(date);
        if (!formatted.empty()) dates.push_back(std::move(formatted));
    }
    return dates;
}

std::optional<std::string> sanitizedFilename(std::string_view text) {
    static constexpr std::string_view replaced = "/:\\?%*|\"<>\n\r\t";
    std::string spaced(text);
    // Going byte by byte is enough here: all the replaced characters are ASCII, and no byte of a
    // longer UTF-8 sequence has an ASCII value.
    for (char& c : spaced) {
        if (replaced.find(c) != std::string_view::npos) c = ' ';
    }
    // Cut at horizontal whitespace and join the pieces with single spaces.
    std::string joined;
    std::string piece;
    // An empty piece adds nothing, which is what collapses a run of blanks: "Q1: Sales/Plan" first
    // becomes "Q1  Sales Plan" and then "Q1 Sales Plan".
    const auto flush = [&] {
        if (piece.empty()) return;
        if (!joined.empty()) joined += ' ';
        joined += piece;
        piece.clear();
    };
    for (std::size_t at = 0; at < spaced.size();) {
        const Text::CodePoint c = Text::codePointAt(spaced, at);
        if (c.value >= 0 && u_isblank(c.value)) {  // spaces of every width and tabs
            flush();
        } else {
            piece.append(spaced, c.begin, c.end - c.begin);
        }
        at = c.end;
    }
    flush();
    static constexpr std::string_view edges = " .-_";
    // "- draft_v2_ ." becomes "draft_v2": edge characters are dropped in any mix, and those inside
    // stay. Losing leading dots also means that the name cannot be a hidden one. Text made only of
    // edge characters gives no name.
    const std::size_t first = joined.find_first_not_of(edges);
    if (first == std::string::npos) return std::nullopt;
    const std::string cleaned = joined.substr(first, joined.find_last_not_of(edges) - first + 1);

    const std::size_t characters = Text::graphemeCount(cleaned);
    // Measured after trimming, so "--ab--" counts as two characters and is refused.
    if (characters < 4 || characters > 50 || cleaned.find(',') != std::string::npos)
        return std::nullopt;
    bool letter = false;
    for (std::size_t at = 0; at < cleaned.size() && !letter;) {
        const Text::CodePoint c = Text::codePointAt(cleaned, at);
        // Combining marks count as letters too. A name of digits and punctuation alone, such as
        // "2024 03 15", is refused.
        letter = c.value >= 0 && (U_GET_GC_MASK(c.value) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
        at = c.end;
    }
    if (!letter) return std::nullopt;
    return cleaned;
}

std::vector<std::string> chooseOcrLanguages(const std::vector<std::string>& supported,
                                            const std::vector<std::string>& preferred) {
    std::vector<std::string> chosen;
    const auto holds = [&chosen](const std::string& code) {
        return std::find(chosen.begin(), chosen.end(), code) != chosen.end();
    };
    // With "fr-FR", "en-US" and "de-DE" supported and "de-AT" and "fr-FR" preferred, "de-AT" finds
    // "de-DE" by its first two characters, "fr-FR" finds itself, and "en-US" is added at the end.
    for (const std::string& wanted : preferred) {
        const std::string_view start = std::string_view(wanted).substr(0, 2);
        const auto match = std::find_if(
            supported.begin(), supported.end(),
            [&](const std::string& code) { return code == wanted || code.starts_with(start); });
        if (match != supported.end() && !holds(*match)) chosen.push_back(*match);
    }
    const bool english = std::any_of(chosen.begin(), chosen.end(), [](const std::string& code) {
        return code.starts_with("en");
    });
    // English goes last, so the user's own languages keep their places ahead of it.
    if (!english) {
        const auto first =
            std::find_if(supported.begin(), supported.end(),
                         [](const std::string& code) { return code.starts_with("en"); });
        if (first != supported.end()) chosen.push_back(*first);
    }
    // Reached when nothing preferred matched and no English code is supported, so callers always
    // get at least one language.
    if (chosen.empty()) chosen.emplace_back("en-US");
    return chosen;
}

std::optional<std::string> titleFromLines(const std::vector<RecognizedLine>& lines) {
    std::vector<RecognizedLine> titleLines;
    for (const RecognizedLine& line : lines) {
        std::string text = trimmed(line.text);
        // Short lines go before the tallest is sought; otherwise one large letter, as in a logo,
        // would set the measure and push out the real title.
        if (Text::graphemeCount(text) > 2)
            titleLines.push_back({std::move(text), line.height, line.bottom});
    }
    if (titleLines.empty()) return std::nullopt;
    double tallest = 0;
    for (const RecognizedLine& line : titleLines) tallest = std::max(tallest, line.height);
    std::vector<RecognizedLine> tall;
    for (RecognizedLine& line : titleLines) {
        // With heights 40, 36 and 20 the bound is 34, so the first two lines stay. The tallest
        // line always passes for positive heights.
        if (line.height >= 0.85 * tallest) tall.push_back(std::move(line));
    }
    std::stable_sort(
        tall.begin(), tall.end(),
        [](const RecognizedLine& a, const RecognizedLine& b) { return a.bottom > b.bottom; });
    std::string joined;
    for (std::size_t i = 0; i < tall.size() && i < 3; ++i) {
        if (i > 0) joined += ' ';
        joined += tall[i].text;
    }
    // The joined lines can still be refused here, for instance when they come to more than 50
    // characters.
    return sanitizedFilename(joined);
}

std::optional<std::string> hostOfAddress(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view scheme = address.substr(0, colon);
    const auto schemeCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
    };
    if (!std::all_of(scheme.begin(), scheme.end(), schemeCharacter)) return std::nullopt;
    if (address.substr(colon + 1, 2) != "//") return std::nullopt;
    // In range because the two slashes were just found after the colon; the rest may be empty,
    // which is refused further down as an empty host.
    std::string_view authority = address.substr(colon + 3);
    // Cut before the search for "@", so that one in the path or query is not taken for the end of
    // a user name.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The last "@" counts: "a@b@host" leaves "host".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host;
    std::string_view port;
    // A host in brackets holds colons of its own, so the closing bracket ends it, not the first
    // colon. The brackets stay part of the host, and only a port may follow them.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        port = authority.substr(close + 1);
        if (!port.empty() && !port.starts_with(':')) return std::nullopt;
    } else {
        const std::size_t portColon = authority.find(':');
        host = authority.substr(0, portColon);
        if (portColon != std::string_view::npos) port = authority.substr(portColon);
    }
    // `port` still has its colon in front, which makes `begin() + 1` valid. A colon without digits
    // after it is accepted.
    if (!port.empty() &&
        !std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (host.empty()) return std::nullopt;
    for (const char c : host) {
        // Where `char` is signed, bytes above 0x7F would be negative and fail the test against
        // 0x20; as unsigned values they pass, so hosts with non-ASCII letters are kept.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '\\' || c == '<' || c == '>' || c == '"' ||
            c == '%')
            return std::nullopt;
    }
    std::string lowered = Text::lowercased(host);
    if (lowered.starts_with("www.")) lowered.erase(0, 4);
    if (lowered.empty()) return std::nullopt;
    return lowered;
}

}  // namespace qv::FeatureExtractor
