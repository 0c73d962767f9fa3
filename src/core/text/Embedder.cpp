/*
 * Turns a text into a vector of numbers, so that texts can be compared, using a table of word
 * vectors ranked by frequency. embed first normalises and shortens the text. With the sentence
 * model on, sentenceVector joins two channels: a weighted sum of word vectors from meaning, and
 * hashed word counts from wordChannel. With the model off, or when that yields nothing,
 * averagedWordVector takes the plain mean, so one embedder can give vectors of two lengths.
 * Without a word table, embed returns no vector.
 */
#include "text/Embedder.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <unordered_map>

#include "support/Text.h"
#include "support/XdgFolders.h"
#include "text/Tokenizer.h"

namespace qv {
namespace {

// The smoothing constant a of the sentence model's word weight a / (a + p(w)).
constexpr double smoothing = 1e-3;
// Words at least this frequent (by rank + 1) tell nothing in the word channel.
constexpr double commonRanks = 50.0;

// These are the six ASCII characters that ICU's u_isUWhiteSpace accepts, so both branches of
// normalize split at the same places.
bool isAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// H(n), the normaliser of a Zipf distribution over n ranks: p(rank r) = 1 / ((r + 1) H(n)).
double harmonic(std::size_t n) {
    double sum = 0.0;
    // Adding the smallest terms first loses less to rounding. For n = 3 the sum is 1/3 + 1/2 + 1,
    // about 1.83; for n = 0 the loop does not run and the sum is 0.
    for (std::size_t k = n; k >= 1; --k) sum += 1.0 / static_cast<double>(k);
    return sum;
}

std::vector<float> narrowed(const std::vector<double>& values, double divisor) {
    std::vector<float> out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        out[i] = static_cast<float>(values[i] / divisor);
    }
    return out;
}

double length(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double x : values) sum += x * x;
    return std::sqrt(sum);
}

// Appends the channel scaled to length `scale` (zeros when it has none).
void appendScaled(std::vector<float>& out, const std::vector<double>& channel, double scale) {
    const double norm = length(channel);
    for (const double x : channel)
        out.push_back(norm > 0.0 ? static_cast<float>(scale * x / norm) : 0.0f);
}

}  // namespace

// Members are initialised in the order the class declares them, and the later two read words_, so
// it must be declared before them. The sentence model stays off when the table has no common
// component, because meaning subtracts it.
Embedder::Embedder(std::shared_ptr<const WordVectors> words, SentenceModel sentence)
    : words_(std::move(words)),
      sentence_(words_ != nullptr && sentence == SentenceModel::on &&
                !words_->commonComponent().empty()),
      zipfNormaliser_(words_ != nullptr ? harmonic(words_->size()) : 0.0) {}

std::optional<std::filesystem::path> Embedder::locateWordVectors(
    std::span<const std::filesystem::path> dataFolders) {
    // A path named in the environment wins without a look at the disk, so a wrong one does not
    // fall back to the folders.
    if (const char* named = std::getenv(wordVectorsVariable); named != nullptr && *named != '\0') {
        return std::filesystem::path(named);
    }
    for (const auto& folder : dataFolders) {
        std::error_code error;
        const auto candidate = folder / wordVectorsFileName;
        // The error_code overload reports a folder that cannot be examined as false instead of
        // throwing, and the search moves on.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

// The order matters, because locateWordVectors takes the first folder that has the file: the
// user's data, the user's cache, then the system's folders.
std::vector<std::filesystem::path> Embedder::standardDataFolders() {
    std::vector<std::filesystem::path> folders;
    // A home folder given as a relative path names no place to look.
    for (const std::string& userFolder : {XdgFolders::dataHome(), XdgFolders::cacheHome()}) {
        if (userFolder.starts_with('/'))
            folders.push_back(std::filesystem::path(userFolder) / "quorvantel");
    }
    for (const std::string& dir : XdgFolders::dataDirs()) {
        folders.push_back(std::filesystem::path(dir) / "quorvantel");
    }
    return folders;
}

std::shared_ptr<const Embedder> Embedder::english(
    std::span<const std::filesystem::path> dataFolders) {
    const auto file = locateWordVectors(dataFolders);
    // With no file found the embedder is still made, around a null table; embed then returns
    // nothing and callers need no null check on the pointer.
    return std::make_shared<const Embedder>(file ? WordVectors::open(*file) : nullptr,
                                            SentenceModel::on);
}

bool Embedder::makesVectorsOfLength(std::size_t length) const {
    if (words_ == nullptr) return false;
    const std::size_t words = words_->dimension();
    // The shorter length stays valid with the sentence model on, since embed can fall back to the
    // average.
    return length == words || (sentence_ && length == words + wordBuckets);
}

bool Embedder::isDictionaryWord(std::string_view word) const {
    if (words_ == nullptr) return false;
    return words_->rank(Text::lowercased(word)).has_value();
}

std::optional<std::vector<float>> Embedder::embed(std::string_view text) const {
    const std::string normalized = normalize(text, maxTextChars);
    if (normalized.empty()) return std::nullopt;
    if (sentence_) {
        if (auto vector = sentenceVector(normalized)) return vector;
    }
    return averagedWordVector(normalized);
}

std::optional<std::vector<float>> Embedder::averagedWordVector(std::string_view text) const {
    if (words_ == nullptr) return std::nullopt;
    std::vector<double> sum(words_->dimension(), 0.0);
    std::size_t count = 0;
    Tokenizer::forEachRun(text, [&](std::string_view word) {
        const auto rank = words_->rank(Text::lowercased(word));
        // Unknown words are left out of the count too, so they do not pull the mean towards zero.
        if (!rank) return;
        const auto vector = words_->vector(*rank);
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += static_cast<double>(vector[i]);
        ++count;
    });
    if (count == 0) return std::nullopt;
    return narrowed(sum, static_cast<double>(count));
}

std::optional<std::vector<float>> Embedder::sentenceVector(std::string_view text) const {
    const std::optional<std::vector<double>> meant = meaning(text);
    const std::vector<double> words = wordChannel(text);
    // A vector of zeros would compare as nothing with everything: no vector instead.
    if ((!meant || length(*meant) == 0.0) && length(words) == 0.0) return std::nullopt;
    std::vector<float> out;
    out.reserve(words_->dimension() + wordBuckets);
    // The squares of the two scales add up to 1, so a vector with both channels present has length
    // 1, and the dot product of two such vectors weighs the channels' cosines by 1 - wordShare and
    // wordShare. With a share of 0.25 the scales would be about 0.87 and 0.5. An absent channel is
    // filled with zeros, which keeps the word buckets at the same offset.
    appendScaled(out, meant.value_or(std::vector<double>(words_->dimension(), 0.0)),
                 std::sqrt(1.0 - wordShare));
    appendScaled(out, words, std::sqrt(wordShare));
    return out;
}

std::optional<std::vector<double>> Embedder::meaning(std::string_view text) const {
    std::vector<double> sum(words_->dimension(), 0.0);
    bool known = false;
    Tokenizer::forEachRun(text, [&](std::string_view word) {
        const auto rank = words_->rank(Text::lowercased(word));
        if (!rank) return;
        const double probability = 1.0 / (static_cast<double>(*rank + 1) * zipfNormaliser_);
        // Frequent words count for little. If the normaliser were 10, rank 0 would have p = 0.1
        // and weight about 0.01, while rank 999 would have p = 0.0001 and weight about 0.91.
        const double weight = smoothing / (smoothing + probability);
        const auto vector = words_->vector(*rank);
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += weight * static_cast<double>(vector[i]);
        known = true;
    });
    if (!known) return std::nullopt;
    const auto common = words_->commonComponent();
    double projection = 0.0;
    // Takes out the direction given by the common component, which must have length 1 for the
    // subtraction to remove it fully: (3, 4) with common (1, 0) has projection 3 and leaves (0,
    // 4). The sum is not divided by the word count, as appendScaled sets its length later.
    for (std::size_t i = 0; i < sum.size(); ++i)
        projection += sum[i] * static_cast<double>(common[i]);
    for (std::size_t i = 0; i < sum.size(); ++i)
        sum[i] -= projection * static_cast<double>(common[i]);
    return sum;
}

std::vector<double> Embedder::wordChannel(std::string_view text) const {
    std::unordered_map<std::string, int> counts;
    Tokenizer::forEachToken(text, [&](std::string_view token) { ++counts[std::string(token)]; });
    const double rarest = static_cast<double>(words_->size());
    std::vector<double> buckets(wordBuckets, 0.0);
    for (const auto& [token, count] : counts) {
        const auto rank = words_->rank(token);
        // A token missing from the table is treated like its rarest word, so names and codes weigh
        // heavily.
        const double ranked = rank ? static_cast<double>(*rank + 1) : rarest;
        // The clamp gives the 50 most frequent words zero instead of a negative weight; the 5000th
        // gets log(100), about 4.6.
        const double rarity = std::max(0.0, std::log(ranked / commonRanks));
        // The hash's low bits pick the bucket, its top bit the sign, so that two words sharing a
        // bucket cancel as often as they add up.
        const std::uint64_t hash = WordVectors::hash(token);
        const double sign = (hash >> 63) != 0 ? -1.0 : 1.0;
        // Repeats count by logarithm: 1 occurrence gives 1, 8 give about 3.1. Vectors are
        // comparable only when made with the same hash and wordBuckets, since these decide a
        // word's place and sign.
        buckets[hash % wordBuckets] += sign * (1.0 + std::log(static_cast<double>(count))) * rarity;
    }
    return buckets;
}

std::string Embedder::normalize(std::string_view text, std::size_t maxChars) {
    std::string joined;
    joined.reserve(text.size());
    const auto append = [&](std::string_view piece) {
        // Skipping empty pieces collapses runs of white space and trims both ends: "a  b" arrives
        // as "a", "" and "b" and becomes "a b".
        if (piece.empty()) return;
        if (!joined.empty()) joined += ' ';
        joined.append(piece);
    };
    if (Text::isAscii(text)) {
        std::size_t start = 0;
        // Running one step past the end makes the end act as white space, so the last word is
        // appended too.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !isAsciiWhitespace(text[i])) continue;
            append(text.substr(start, i - start));
            start = i + 1;
        }
        // Every ASCII character is its own user-perceived character once CR LF is gone.
        if (joined.size() > maxChars) joined.resize(maxChars);
        return joined;
    }
    const icu::UnicodeString unicode = toUnicode(text);
    icu::UnicodeString piece;
    std::string bytes;
    for (int32_t i = 0; i <= unicode.length();) {
        // The space supplied at the end flushes the last piece in the same way; its length of 1
        // then carries `i` past the end.
        const UChar32 c = i < unicode.length() ? unicode.char32At(i) : U' ';
        if (u_isUWhiteSpace(c)) {
            // toUTF8String appends, so the reused buffer must be emptied first.
            bytes.clear();
            piece.toUTF8String(bytes);
            append(bytes);
            piece.remove();
        } else {
            piece.append(c);
        }
        i += U16_LENGTH(c);
    }
    // Cutting by user-perceived characters keeps a letter and its combining marks together.
    return Text::graphemePrefix(joined, maxChars);
}

}  // namespace qv
