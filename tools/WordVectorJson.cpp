/*
 * Turns JSON parse events into a dense table whose row number is the word's rank. Reader tracks
 * the nesting depth and the current top-level key, and collects counts, words and vectors in
 * whatever order the members come. Only after the parse does read() check these pieces against
 * each other, since any of them may arrive last. It then copies the first d values of each vector
 * into the row that the vector's own rank entry names.
 */
#include "WordVectorJson.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qv::WordVectorJson {
namespace {

using json = nlohmann::json;

// Depth 1 is inside the top object, 2 inside the "words" array or the "vectors" object, and 3
// inside one word's vector. Each callback returns true to go on parsing, also for values it
// ignores.
class Reader final : public nlohmann::json_sax<json> {
public:
    std::size_t dimensions = 0;
    std::size_t wordIndexPosition = 0;
    std::vector<std::string> words;
    std::vector<std::string> vectorWords;      // in order of appearance
    std::vector<std::vector<double>> vectors;  // same order
    std::string error;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    // The parser reports 3, -3 and 3.0 through three different callbacks; all end in number(), so
    // the way a number is written does not matter.
    bool number_integer(number_integer_t value) override {
        return number(static_cast<double>(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return number(static_cast<double>(value));
    }
    bool number_float(number_float_t value, const string_t&) override { return number(value); }
    bool string(string_t& value) override {
        if (depth_ == 2 && topKey_ == "words") words.push_back(std::move(value));
        return true;
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        ++depth_;
        if (depth_ == 3 && topKey_ == "vectors") current_.clear();
        return true;
    }
    bool end_array() override {
        // Tested before the depth drops, while it is still 3. The word and its values are pushed
        // together, which keeps `vectorWords` and `vectors` parallel.
        if (depth_ == 3 && topKey_ == "vectors") {
            vectorWords.push_back(std::move(currentWord_));
            vectors.push_back(std::move(current_));
            current_ = {};
        }
        --depth_;
        return true;
    }
    bool key(string_t& value) override {
        // Set at depth 1 only, so that keys inside a member do not replace the member's name.
        if (depth_ == 1) topKey_ = value;
        if (depth_ == 2 && topKey_ == "vectors") currentWord_ = std::move(value);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& exception) override {
        error = "parse error at byte " + std::to_string(position) + ": " + exception.what();
        // Returning false makes sax_parse return false, and read() then throws the text kept in
        // `error`.
        return false;
    }

private:
    // A count given in the file; 0, which the checks after reading reject, for one that is
    // negative, not whole or too large to convert.
    static std::size_t count(double value) {
        // The negated range test also rejects NaN. 100.0 gives 100, while 2.5 and -1 give 0.
        if (!(value >= 0.0 && value <= 1e9) || value != std::floor(value)) return 0;
        return static_cast<std::size_t>(value);
    }

    bool number(double value) {
        if (depth_ == 1 && topKey_ == "dimensions") dimensions = count(value);
        if (depth_ == 1 && topKey_ == "wordIndex") wordIndexPosition = count(value);
        if (depth_ == 3 && topKey_ == "vectors") current_.push_back(value);
        return true;
    }

    int depth_ = 0;
    std::string topKey_;
    std::string currentWord_;
    std::vector<double> current_;
};

// The largest dimension the embedder accepts.
constexpr std::size_t maxDimension = 4096;

}  // namespace

Table read(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(std::fopen(file.c_str(), "rb"),
                                                          &std::fclose);
    if (!input) throw std::runtime_error("cannot open " + file.string());

    Reader reader;
    if (!json::sax_parse(input.get(), &reader)) throw std::runtime_error(reader.error);
    const std::size_t d = reader.dimensions;
    // The first d entries are the word's values, so the rank must lie at position d or later: with
    // d = 100, position 99 is refused.
    if (d == 0 || d > maxDimension || reader.wordIndexPosition < d) {
        throw std::runtime_error("missing dimensions or word index");
    }
    if (reader.words.empty() || reader.vectorWords.size() != reader.words.size()) {
        throw std::runtime_error("the vocabulary and the vectors differ in size");
    }

    Table table;
    table.dimension = d;
    table.vectors.resize(reader.words.size() * d);
    std::vector<bool> filled(reader.words.size(), false);
    for (std::size_t i = 0; i < reader.vectors.size(); ++i) {
        const auto& values = reader.vectors[i];
        // As the rank's position is at least d, this check also guarantees that the d values read
        // below exist.
        if (values.size() <= reader.wordIndexPosition) throw std::runtime_error("short vector");
        const double index = values[reader.wordIndexPosition];
        // Checked as a double before the cast, because converting an out-of-range value to an
        // integer is undefined. The negated comparison catches NaN.
        if (!(index >= 0) || index >= static_cast<double>(reader.words.size()) ||
            index != std::floor(index)) {
            throw std::runtime_error("word index out of range");
        }
        const auto rank = static_cast<std::size_t>(index);
        // With equal counts and no rank taken twice, every row ends up filled. For three words,
        // ranks 0, 2, 2 fail at the third vector instead of leaving row 1 at zeros.
        if (filled[rank] || reader.words[rank] != reader.vectorWords[i]) {
            throw std::runtime_error("vector of \"" + reader.vectorWords[i] +
                                     "\" does not match its word");
        }
        filled[rank] = true;
        for (std::size_t k = 0; k < d; ++k) {
            if (!std::isfinite(values[k])) throw std::runtime_error("value is not finite");
            // Rows lie end to end: with d = 100, value 5 of rank 2 goes to position 205.
            table.vectors[rank * d + k] = static_cast<float>(values[k]);
        }
    }
    // Moved only now, since the loop above still compares against `reader.words`.
    table.words = std::move(reader.words);
    return table;
}

}  // namespace qv::WordVectorJson
