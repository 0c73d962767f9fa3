#pragma once
// Turns a text into a vector of 32-bit floats so that a document and a folder can be compared
// by meaning. Two English models, either of which may be missing:
//  - the word model: GloVe word vectors (`WordVectors`), with its vocabulary test;
//  - the sentence model, built on the same vectors, present only when enabled and the file holds
//    the common component. A sentence vector joins two channels of unit length:
//      meaning: the smooth-inverse-frequency weighted average of the word vectors (weight
//               a / (a + p(w)), p(w) from the word's frequency rank) with the common component
//               removed;
//      words:   the text's tokens (as `Tokenizer` makes them, repeats counted) hashed with a
//               random sign into `wordBuckets` buckets, each weighted (1 + ln count) x rarity,
//               rarity ln((rank + 1) / 50) and no less than 0, a word outside the vocabulary as
//               rare as the rarest;
//    scaled so that the cosine of two sentence vectors is (1 - wordShare) x the cosine of their
//    meanings plus wordShare x the cosine of their words. Texts that share no telling word and
//    differ in subject thus score near 0, and a shared rare name counts even when the word model
//    does not know it.
// An Embedder without any model is valid: `isAvailable` is false and `embed` gives none.
//
// Immutable after construction; safe to use from any thread at once. Nothing here throws.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/LearnedTerms.h"
#include "text/WordVectors.h"

namespace qv {

class Embedder final {
public:
    enum class SentenceModel { off, on };

    // The environment variable that names the word-vector file, tried before the data folders.
    static constexpr const char* wordVectorsVariable = "QUORVANTEL_WORD_VECTORS";
    // The file's name inside a data folder.
    static constexpr const char* wordVectorsFileName = "word-vectors.bin";
    // Characters of normalised text handed to a model: a document's ranking text with the text
    // that feature extraction reads, and a whole folder profile, so that a folder's newest learned
    // terms (the end of its profile) reach its vector.
    static constexpr std::size_t maxTextChars = 2000;
    static_assert(maxTextChars >= LearnedTerms::limit);
    // The sentence model's word channel: how many buckets, and its share of the cosine.
    static constexpr std::size_t wordBuckets = 512;
    static constexpr double wordShare = 0.5;

    // `words` may be null (no word model and no sentence model).
    explicit Embedder(std::shared_ptr<const WordVectors> words = nullptr,
                      SentenceModel sentence = SentenceModel::on);

    // The word-vector file: where `QUORVANTEL_WORD_VECTORS` points when set and non-empty, else the
    // first `word-vectors.bin` that exists in `dataFolders`; none when there is none.
    static std::optional<std::filesystem::path> locateWordVectors(
        std::span<const std::filesystem::path> dataFolders);

    // Where the word-vector file is looked for, in order: "quorvantel" inside $XDG_DATA_HOME (or
    // ~/.local/share), inside $XDG_CACHE_HOME (or ~/.cache, where the setup converts it) and
    // inside each folder of $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
    static std::vector<std::filesystem::path> standardDataFolders();

    // The application's English embedder: the located file (absent models when none or unreadable),
    // with the sentence model on.
    static std::shared_ptr<const Embedder> english(
        std::span<const std::filesystem::path> dataFolders);

    // True when the sentence model or the word model is present.
    bool isAvailable() const { return words_ != nullptr; }
    bool hasSentenceModel() const { return sentence_; }
    // True when `embed` can give a vector of this length: the word model's dimension (a text the
    // sentence model cannot read falls back to its words' average) or, with a sentence model, the
    // sentence vector's. A stored vector of another length was made by another model and
    // compares as nothing with these. False without a model.
    bool makesVectorsOfLength(std::size_t length) const;

    // Whether the word model's vocabulary holds the word lower-cased; false without a word model.
    bool isDictionaryWord(std::string_view word) const;

    // The text's vector: normalize(text, maxTextChars); none when that is empty; the sentence
    // vector (the word model's dimension plus `wordBuckets` floats) when there is a sentence
    // model and the text has a known word or a token; else `averagedWordVector`.
    std::optional<std::vector<float>> embed(std::string_view text) const;

    // The mean of the word vectors of the text's words (maximal runs of letters and numbers,
    // lower-cased, repeats counted, unknown words skipped); none without a word model or when no
    // word is known.
    std::optional<std::vector<float>> averagedWordVector(std::string_view text) const;

    // Whitespace runs (every kind, line breaks included) become one space, leading and trailing
    // whitespace goes, then the first `maxChars` user-perceived characters are kept.
    static std::string normalize(std::string_view text, std::size_t maxChars);

private:
    std::optional<std::vector<float>> sentenceVector(std::string_view text) const;
    // The meaning channel, not yet scaled; none when no word is known.
    std::optional<std::vector<double>> meaning(std::string_view text) const;
    // The word channel, not yet scaled; all zeros when the text has no token.
    std::vector<double> wordChannel(std::string_view text) const;

    std::shared_ptr<const WordVectors> words_;
    bool sentence_ = false;
    double zipfNormaliser_ = 0.0;  // H(size): p(rank r) = 1 / ((r + 1) H)
};

}  // namespace qv
