#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "WordVectorFixture.h"
#include "WordVectorJson.h"
#include "model/LearnedTerms.h"
#include "support/Text.h"
#include "text/Embedder.h"
#include "text/Vector.h"
#include "text/WordVectors.h"

namespace qv {
namespace {

using TestSupport::ScopedEnvironment;
using TestSupport::WordVectorFixture;

// ---- Vector::cosine ---------------------------------------------------------------------------

TEST(VectorCosine, EdgeCases) {
    const std::vector<float> v{1.0f, -2.0f, 3.0f};
    const std::vector<float> negated{-1.0f, 2.0f, -3.0f};
    const std::vector<float> zero{0.0f, 0.0f, 0.0f};
    const std::vector<float> shorter{1.0f, -2.0f};
    EXPECT_NEAR(Vector::cosine(v, v), 1.0, 1e-12);
    EXPECT_NEAR(Vector::cosine(v, negated), -1.0, 1e-12);
    EXPECT_EQ(Vector::cosine(v, zero), 0.0);
    EXPECT_EQ(Vector::cosine(zero, v), 0.0);
    EXPECT_EQ(Vector::cosine({}, {}), 0.0);
    EXPECT_EQ(Vector::cosine({}, v), 0.0);
    EXPECT_EQ(Vector::cosine(v, shorter), 0.0);
    // (1,0) against (1,1): 1 / sqrt(2).
    EXPECT_NEAR(Vector::cosine(std::vector<float>{1, 0}, std::vector<float>{1, 1}),
                1 / std::sqrt(2.0), 1e-12);
}

TEST(VectorCosine, AccumulatesInDoublePrecision) {
    // 1e20 squared overflows a float; the cosine must still be exact.
    const std::vector<float> big{1e20f, 1e20f};
    EXPECT_NEAR(Vector::cosine(big, big), 1.0, 1e-12);
}

// ---- Embedder::normalize ----------------------------------------------------------------------

TEST(EmbedderNormalize, TidiesWhitespaceAndCapsCharacters) {
    struct Case {
        std::string text;
        std::size_t maxChars;
        std::string expected;
    };
    const Case cases[] = {
        {"  \t\nInvoice \t March\n\n\n2024  \r\n", 600, "Invoice March 2024"},
        {"anything at all", 0, ""},
        {"", 600, ""},
        {" \t \n ", 600, ""},
        {std::string(601, 'x'), 600, std::string(600, 'x')},
        {"ab cd", 3, "ab "},  // the cut may leave a trailing space
        // no-break space, line separator, paragraph separator, ideographic space
        {"a\u00A0b\u2028c\u2029d\u3000e", 600, "a b c d e"},
        // a decomposed é is one character
        {"Cafe\u0301 au lait", 5, "Cafe\u0301 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Embedder::normalize(c.text, c.maxChars), c.expected) << c.text;
    }
}

// ---- Embedder without and with a word model ---------------------------------------------------

TEST(Embedder, WithoutModelsGivesNothing) {
    const Embedder none;
    EXPECT_FALSE(none.isAvailable());
    EXPECT_FALSE(none.hasSentenceModel());
    EXPECT_FALSE(none.embed("tax invoice").has_value());
    EXPECT_FALSE(none.isDictionaryWord("tax"));
}

TEST(Embedder, MissingOrDamagedFileGivesNoModel) {
    const WordVectorFixture fixture({{"tax", {1.0f, 0.0f}}, {"invoice", {0.0f, 1.0f}}}, {});
    EXPECT_NE(fixture.open(), nullptr);
    EXPECT_EQ(WordVectors::open(fixture.folder() / "absent.bin"), nullptr);
    EXPECT_EQ(WordVectors::open(fixture.folder()), nullptr);  // a folder
    const auto size = std::filesystem::file_size(fixture.file());
    std::filesystem::resize_file(fixture.file(), size - 1);
    EXPECT_EQ(fixture.open(), nullptr);
    std::filesystem::resize_file(fixture.file(), 8);
    EXPECT_EQ(fixture.open(), nullptr);
}

class WordModel : public ::testing::Test {
protected:
    WordModel()
        : fixture_({{"the", {9.0f, 9.0f, 9.0f}},
                    {"tax", {1.0f, 0.0f, 0.0f}},
                    {"invoice", {0.0f, 2.0f, 0.0f}},
                    {"invoicemarch2024", {0.0f, 0.0f, 4.0f}},
                    {"caf\u00e9", {3.0f, 3.0f, 0.0f}}},
                   {}),
          embedder_(fixture_.open(), Embedder::SentenceModel::on) {}

    WordVectorFixture fixture_;
    Embedder embedder_;  // the file holds no common component, so there is no sentence model
};

TEST_F(WordModel, VocabularyIsExactMembershipOfTheLowerCasedWord) {
    EXPECT_TRUE(embedder_.isAvailable());
    EXPECT_FALSE(embedder_.hasSentenceModel());
    EXPECT_TRUE(embedder_.isDictionaryWord("tax"));
    EXPECT_TRUE(embedder_.isDictionaryWord("TAX"));
    EXPECT_TRUE(embedder_.isDictionaryWord("Invoice"));
    EXPECT_TRUE(embedder_.isDictionaryWord("CAF\u00c9"));
    EXPECT_FALSE(embedder_.isDictionaryWord("invoices"));
    EXPECT_FALSE(embedder_.isDictionaryWord("cafe"));
    EXPECT_FALSE(embedder_.isDictionaryWord(" tax"));
    EXPECT_FALSE(embedder_.isDictionaryWord(""));
}

TEST_F(WordModel, AveragesTheKnownWordsCountingRepeats) {
    EXPECT_FALSE(embedder_.embed("zebra quokka").has_value());
    EXPECT_FALSE(embedder_.embed("   ").has_value());
    EXPECT_EQ(embedder_.embed("Tax!"), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    // tax twice and invoice once: (2*(1,0,0) + (0,2,0)) / 3
    const auto mean = embedder_.embed("tax, zebra TAX invoice");
    ASSERT_TRUE(mean.has_value());
    EXPECT_FLOAT_EQ((*mean)[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ((*mean)[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ((*mean)[2], 0.0f);
}

TEST_F(WordModel, LooksUpCamelCaseAndLetterDigitRunsAsOneWord) {
    EXPECT_EQ(embedder_.embed("InvoiceMarch2024.pdf"), (std::vector<float>{0.0f, 0.0f, 4.0f}));
    EXPECT_EQ(embedder_.embed("Caf\u00e9-tax"), (std::vector<float>{2.0f, 1.5f, 0.0f}));
}

TEST_F(WordModel, OnlyTheFirstMaxTextCharsAreEmbedded) {
    std::string text(Embedder::maxTextChars - 2, 'z');
    text += " tax";  // "tax" starts at character maxTextChars and falls off
    EXPECT_FALSE(embedder_.embed(text).has_value());
    text = std::string(Embedder::maxTextChars - 4, 'z') + " tax";
    EXPECT_TRUE(embedder_.embed(text).has_value());
}

// ---- The sentence model -----------------------------------------------------------------------

TEST(SentenceModel, MeaningChannelWeightsByRarityAndRemovesTheCommonComponent) {
    const WordVectorFixture fixture(
        {{"alpha", {1.0f, 0.0f}}, {"beta", {0.0f, 1.0f}}, {"gamma", {1.0f, 1.0f}}}, {1.0f, 0.0f});
    const Embedder sentences(fixture.open(), Embedder::SentenceModel::on);
    const Embedder words(fixture.open(), Embedder::SentenceModel::off);
    ASSERT_TRUE(sentences.hasSentenceModel());
    EXPECT_FALSE(words.hasSentenceModel());

    // wBeta (0,1) + wGamma (1,1) with the x axis (the common component) removed points along y;
    // the three words are among the most frequent, so the word channel is empty.
    const auto vector = sentences.embed("beta gamma");
    ASSERT_TRUE(vector.has_value());
    ASSERT_EQ(vector->size(), 2 + Embedder::wordBuckets);
    const double meaningScale = std::sqrt(1.0 - Embedder::wordShare);
    EXPECT_NEAR((*vector)[0], 0.0, 1e-7);
    EXPECT_NEAR((*vector)[1], meaningScale, 1e-7);
    for (std::size_t i = 2; i < vector->size(); ++i) EXPECT_EQ((*vector)[i], 0.0f) << i;

    EXPECT_EQ(words.embed("beta gamma"), (std::vector<float>{0.5f, 1.0f}));
    // Nothing known and no telling word: no sentence vector, and no word to average either.
    EXPECT_FALSE(sentences.embed("delta").has_value());
    // A meaning that is all common component and no telling word: the averaged word vector.
    EXPECT_EQ(sentences.embed("alpha"), (std::vector<float>{1.0f, 0.0f}));
}

// A vocabulary of 100 words, the most frequent made of the common component alone, then
// "harbour" (rank 60) and "levy" (rank 61) on axes of their own, and "port" (rank 62) meaning
// what "harbour" means.
class WordChannel : public ::testing::Test {
protected:
    static std::vector<TestSupport::FixtureWord> vocabulary() {
        std::vector<TestSupport::FixtureWord> words;
        for (int rank = 0; rank < 100; ++rank)
            words.push_back({"w" + std::to_string(rank), {0.0f, 0.0f, 1.0f}});
        words[60] = {"harbour", {1.0f, 0.0f, 0.0f}};
        words[61] = {"levy", {0.0f, 1.0f, 0.0f}};
        words[62] = {"port", {1.0f, 0.0f, 0.0f}};
        return words;
    }
    // ln((rank + 1) / 50); a word outside the vocabulary counts as rank 99.
    static double rarity(double rankPlusOne) { return std::log(rankPlusOne / 50.0); }
    static std::size_t bucket(const std::string& token) {
        return WordVectors::hash(token) % Embedder::wordBuckets;
    }

    WordVectorFixture fixture_{vocabulary(), {0.0f, 0.0f, 1.0f}};
    Embedder embedder_{fixture_.open(), Embedder::SentenceModel::on};
};

TEST_F(WordChannel, UnrelatedTextsScoreZeroAndASharedRareWordCounts) {
    ASSERT_TRUE(embedder_.hasSentenceModel());
    ASSERT_NE(bucket("zorblax"), bucket("harbour"));
    ASSERT_NE(bucket("zorblax"), bucket("levy"));
    const auto cosine = [&](const char* a, const char* b) {
        return Vector::cosine(*embedder_.embed(a), *embedder_.embed(b));
    };
    // Different subjects and no shared word.
    EXPECT_NEAR(cosine("harbour", "levy"), 0.0, 1e-7);
    // The same subject in other words: the meaning channel alone.
    EXPECT_NEAR(cosine("harbour", "port w3 w4"), 1.0 - Embedder::wordShare, 1e-6);
    // A name the word model does not know, shared by texts of different subjects: the word
    // channel alone, weighted by rarity.
    const double z = rarity(100), h = rarity(61), l = rarity(62);
    EXPECT_NEAR(cosine("Zorblax harbour", "zorblax levy"),
                Embedder::wordShare * z * z / (std::hypot(z, h) * std::hypot(z, l)), 1e-6);
    // A repeated word weighs 1 + ln(count).
    const double twice = (1.0 + std::log(2.0)) * z;
    EXPECT_NEAR(cosine("zorblax zorblax harbour", "zorblax levy"),
                Embedder::wordShare * twice * z / (std::hypot(twice, h) * std::hypot(z, l)), 1e-6);
    // A text of unknown words alone still has a vector.
    const auto unknown = embedder_.embed("zorblax");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_NEAR(std::abs((*unknown)[3 + bucket("zorblax")]), std::sqrt(Embedder::wordShare), 1e-7);
}

// ---- Reading the npm package's JSON ------------------------------------------------------------

class WinkJson : public ::testing::Test {
protected:
    WinkJson() : fixture_({{"x", {0.0f}}}, {}) {}

    WordVectorJson::Table read(const std::string& json) {
        const auto file = fixture_.folder() / "vectors.json";
        std::ofstream(file) << json;
        return WordVectorJson::read(file);
    }

    WordVectorFixture fixture_;  // only for its private folder
};

TEST_F(WinkJson, ReadsWordsInRankOrderWhateverTheOrderOfVectors) {
    const auto table = read(R"({"precision":8,"l2NormIndex":2,"wordIndex":3,"size":3,"dimensions":2,
        "words":["the","caf\u00e9","\"q\""],
        "vectors":{"\"q\"":[5,6,7.8,2],"the":[1,2,2.2,0],"caf\u00e9":[3,4.5,5,1]},
        "unkVector":[0,0,0,-1]})");
    EXPECT_EQ(table.dimension, 2u);
    EXPECT_EQ(table.words, (std::vector<std::string>{"the", "caf\u00e9", "\"q\""}));
    EXPECT_EQ(table.vectors, (std::vector<float>{1, 2, 3, 4.5f, 5, 6}));
}

TEST_F(WinkJson, RejectsSetsThatDoNotAddUp) {
    const char* broken[] = {
        // a vector under another word than its rank says
        R"({"wordIndex":2,"dimensions":1,"words":["a","b"],"vectors":{"a":[1,1,1],"b":[2,2,0]}})",
        // a rank out of range, or not whole
        R"({"wordIndex":2,"dimensions":1,"words":["a"],"vectors":{"a":[1,1,1]}})",
        R"({"wordIndex":2,"dimensions":1,"words":["a"],"vectors":{"a":[1,1,0.5]}})",
        // a word without a vector
        R"({"wordIndex":2,"dimensions":1,"words":["a","b"],"vectors":{"a":[1,1,0]}})",
        // a short vector
        R"({"wordIndex":2,"dimensions":1,"words":["a"],"vectors":{"a":[1]}})",
        // no dimensions, or none that can be a count
        R"({"wordIndex":2,"words":["a"],"vectors":{"a":[1,1,0]}})",
        R"({"wordIndex":2,"dimensions":-1,"words":["a"],"vectors":{"a":[1,1,0]}})",
        R"({"wordIndex":2,"dimensions":1e300,"words":["a"],"vectors":{"a":[1,1,0]}})",
        R"({"wordIndex":1.5,"dimensions":1,"words":["a"],"vectors":{"a":[1,1,0]}})",
        // not JSON at all, or cut short
        "not json",
        R"({"wordIndex":2,"dimensions":1,"words":["a"],"vectors":{"a":[1,1,)",
    };
    for (const char* json : broken) EXPECT_THROW(read(json), std::runtime_error) << json;
    EXPECT_THROW(WordVectorJson::read(fixture_.folder() / "absent.json"), std::runtime_error);
}

TEST(WordVectorWriter, CommonComponentIsTheWeightedPrincipalDirection) {
    // Every vector leans along (1, 1); the component is that direction, pointing with the mean.
    const std::vector<float> vectors{3, 3.2f, -1, -0.8f, 2, 1.9f, 4, 4.1f};
    const auto common = WordVectorWriter::commonComponent(2, vectors, 4, 4);
    ASSERT_EQ(common.size(), 2u);
    EXPECT_NEAR(common[0], 1 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(common[1], 1 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(std::hypot(common[0], common[1]), 1.0, 1e-6);
    EXPECT_TRUE(WordVectorWriter::commonComponent(2, vectors, 0, 4).empty());
}

// ---- Locating the file ------------------------------------------------------------------------

TEST(EmbedderLocation, VariableFirstThenDataFolders) {
    const WordVectorFixture fixture({{"tax", {1.0f}}}, {});
    const std::vector<std::filesystem::path> folders{fixture.folder() / "nowhere",
                                                     fixture.folder()};
    // The variable may point the real-model tests at the converted file: give it back after.
    const char* given = std::getenv(Embedder::wordVectorsVariable);
    const std::optional<std::string> saved =
        given != nullptr ? std::optional<std::string>(given) : std::nullopt;
    ::unsetenv(Embedder::wordVectorsVariable);
    EXPECT_EQ(Embedder::locateWordVectors(folders), fixture.file());
    EXPECT_EQ(Embedder::locateWordVectors({}), std::nullopt);
    EXPECT_TRUE(Embedder::english(folders)->isAvailable());

    ::setenv(Embedder::wordVectorsVariable, "/nonexistent/vectors.bin", 1);
    EXPECT_EQ(Embedder::locateWordVectors(folders),
              std::filesystem::path("/nonexistent/vectors.bin"));
    EXPECT_FALSE(Embedder::english(folders)->isAvailable());
    if (saved) {
        ::setenv(Embedder::wordVectorsVariable, saved->c_str(), 1);
    } else {
        ::unsetenv(Embedder::wordVectorsVariable);
    }
}

TEST(EmbedderLocation, StandardDataFoldersFollowTheXdgVariables) {
    ScopedEnvironment variables;
    variables.set("XDG_DATA_HOME", "/data/home");
    variables.set("XDG_CACHE_HOME", "/cache/home");
    variables.set("XDG_DATA_DIRS", "/opt/share::relative:/usr/share");
    EXPECT_EQ(
        Embedder::standardDataFolders(),
        (std::vector<std::filesystem::path>{"/data/home/quorvantel", "/cache/home/quorvantel",
                                            "/opt/share/quorvantel", "/usr/share/quorvantel"}));
    variables.set("XDG_DATA_HOME", nullptr);
    variables.set("XDG_CACHE_HOME", nullptr);
    variables.set("XDG_DATA_DIRS", nullptr);
    variables.set("HOME", "/home/someone");
    EXPECT_EQ(Embedder::standardDataFolders(),
              (std::vector<std::filesystem::path>{
                  "/home/someone/.local/share/quorvantel", "/home/someone/.cache/quorvantel",
                  "/usr/local/share/quorvantel", "/usr/share/quorvantel"}));
}

TEST(EmbedderLocation, TheSetupsCopyIsFoundWithoutTheVariable) {
    // An application started from the desktop's launcher has none of the variables a script sets.
    const WordVectorFixture fixture({{"tax", {1.0f}}}, {});
    const std::filesystem::path home = fixture.folder() / "home";
    std::filesystem::create_directories(home / ".cache/quorvantel");
    std::filesystem::copy_file(fixture.file(), home / ".cache/quorvantel/word-vectors.bin");
    ScopedEnvironment variables;
    variables.set(Embedder::wordVectorsVariable, nullptr);
    variables.set("HOME", home.c_str());
    variables.set("XDG_DATA_HOME", nullptr);
    variables.set("XDG_CACHE_HOME", nullptr);
    variables.set("XDG_DATA_DIRS", (fixture.folder() / "nowhere").c_str());
    EXPECT_TRUE(Embedder::english(Embedder::standardDataFolders())->isAvailable());
}

// ---- Learned terms ----------------------------------------------------------------------------

TEST(LearnedTerms, ReadsTheParts) {
    struct Case {
        std::string profile;
        std::optional<std::string> learned;
        std::string indexed;
    };
    const Case cases[] = {
        {"Tax ATO returns", std::nullopt, "Tax ATO returns"},
        {"Tax ATO . \t ", std::nullopt, "Tax ATO"},
        {"Tax . ato refund . lodged ", "ato refund . lodged", "Tax"},
        {" . a", "a", ""},
        // a separator inside the indexed part is the boundary all the same
        {"Smith . Jones Legal . retainer", "Jones Legal . retainer", "Smith"},
        {"Tax\n . \nrefund\n", "\nrefund\n", "Tax\n"},  // line breaks are not trimmed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LearnedTerms::learned(c.profile), c.learned) << c.profile;
        EXPECT_EQ(LearnedTerms::indexed(c.profile), c.indexed) << c.profile;
    }
}

TEST(LearnedTerms, AddsGroupsOldestFirst) {
    const std::string once = LearnedTerms::adding("ato refund", "Tax returns");
    EXPECT_EQ(once, "Tax returns . ato refund");
    EXPECT_EQ(LearnedTerms::adding("lodged 2024", once), "Tax returns . ato refund . lodged 2024");
    EXPECT_EQ(LearnedTerms::adding("  ", "Tax returns"), "Tax returns");
    EXPECT_EQ(LearnedTerms::adding("", "Tax"), "Tax");
}

TEST(LearnedTerms, CutsTheOldestLearnedCharactersAtTheLimit) {
    const std::string indexedPart(1000, 'i');
    // Old learned part (296 characters), separator, new terms (301): 600 learned characters.
    const std::string old(296, 'o');
    const std::string terms = std::string(300, 'n') + "N";
    const std::string result = LearnedTerms::adding(terms, indexedPart + " . " + old);
    EXPECT_EQ(result.size(), 1500u);
    EXPECT_EQ(result, indexedPart + " . " + std::string(193, 'o') + " . " + terms);
    EXPECT_EQ(LearnedTerms::learned(result)->size(), 497u);
}

TEST(LearnedTerms, CountsCharactersNotBytes) {
    // 1494 indexed characters leave room for 3 learned characters: the last three of "ééééé".
    const std::string indexedPart(1494, 'i');
    const std::string result = LearnedTerms::adding("\u00e9\u00e9\u00e9\u00e9\u00e9", indexedPart);
    EXPECT_EQ(result, indexedPart + " . \u00e9\u00e9\u00e9");
    EXPECT_EQ(Text::graphemeCount(result), 1500u);
}

TEST(LearnedTerms, AnIndexedPartThatLeavesNoRoomStandsAlone) {
    for (const std::size_t length : {1497u, 1498u, 2000u}) {
        const std::string indexedPart(length, 'i');
        EXPECT_EQ(LearnedTerms::adding("refund", indexedPart), indexedPart);
        EXPECT_EQ(LearnedTerms::carry("Old . refund", indexedPart), indexedPart);
    }
    const std::string roomForOne(1496, 'i');
    EXPECT_EQ(LearnedTerms::adding("refund", roomForOne), roomForOne + " . d");
}

TEST(LearnedTerms, CarriesTheOldLearnedPartOntoFreshText) {
    EXPECT_EQ(LearnedTerms::carry("Old name", "Fresh text"), "Fresh text");
    EXPECT_EQ(LearnedTerms::carry("Old . \t", "Fresh text"), "Fresh text");
    EXPECT_EQ(LearnedTerms::carry("Old . ato . refund ", "Fresh . text"),
              "Fresh . text . ato . refund");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// ---- The real model, when the setup step has converted it -------------------------------------

struct TextPair {
    std::string document;
    std::string folder;
};

std::vector<TextPair> relatedTexts() {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/ranking/related-texts.tsv");
    std::vector<TextPair> pairs;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        pairs.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return pairs;
}

// Mean cosine of each document with its own folder minus the mean with every other folder.
// `*firsts` counts the documents whose own folder has the highest cosine.
double separation(const Embedder& embedder, const std::vector<TextPair>& pairs, double* related,
                  double* unrelated, std::size_t* firsts) {
    double relatedSum = 0, unrelatedSum = 0;
    std::size_t relatedCount = 0, unrelatedCount = 0;
    *firsts = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto document = embedder.embed(pairs[i].document);
        std::size_t best = 0;
        double bestCosine = -2.0;
        for (std::size_t j = 0; j < pairs.size(); ++j) {
            const auto folder = embedder.embed(pairs[j].folder);
            const double c = Vector::cosine(*document, *folder);
            if (c > bestCosine) {
                bestCosine = c;
                best = j;
            }
            if (i == j) {
                relatedSum += c;
                ++relatedCount;
            } else {
                unrelatedSum += c;
                ++unrelatedCount;
            }
        }
        if (best == i) ++*firsts;
    }
    *related = relatedSum / static_cast<double>(relatedCount);
    *unrelated = unrelatedSum / static_cast<double>(unrelatedCount);
    return *related - *unrelated;
}

class RealModel : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = TestSupport::realWordVectors();
        if (!file) {
            // A continuous-integration run starts from a clean machine whose set-up must have
            // prepared the model; anywhere else the set-up may have run without network access.
            if (std::getenv("CI") != nullptr) {
                FAIL() << "no converted word vectors: the set-up step scripts/setup.d/"
                          "word-vectors.sh (run by scripts/setup) did not leave word-vectors.bin";
            }
            GTEST_SKIP() << "no converted word vectors (scripts/setup.d/word-vectors.sh)";
        }
        model_ = WordVectors::open(*file);
        ASSERT_NE(model_, nullptr);
    }
    std::shared_ptr<const WordVectors> model_;
};

TEST_F(RealModel, HoldsTheEnglishVocabularyInFrequencyOrder) {
    EXPECT_EQ(model_->dimension(), 100u);
    EXPECT_GT(model_->size(), 300000u);
    EXPECT_EQ(model_->word(0), "the");
    EXPECT_EQ(model_->commonComponent().size(), 100u);
    const Embedder embedder(model_, Embedder::SentenceModel::on);
    EXPECT_TRUE(embedder.hasSentenceModel());
    for (const char* word : {"invoice", "Mortgage", "TELSTRA", "superannuation"}) {
        EXPECT_TRUE(embedder.isDictionaryWord(word)) << word;
    }
    for (const char* word : {"qqzxv", "invoicemarch2024", ""}) {
        EXPECT_FALSE(embedder.isDictionaryWord(word)) << word;
    }
    EXPECT_GT(Vector::cosine(*embedder.embed("doctor hospital"), *embedder.embed("medical clinic")),
              Vector::cosine(*embedder.embed("doctor hospital"), *embedder.embed("guitar chords")));
}

// The sentence model is used because it puts unrelated texts near 0 and keeps related ones well
// apart from them, better than the plain word average; this checks that it still does.
TEST_F(RealModel, SentenceModelPutsUnrelatedTextsNearZero) {
    const auto pairs = relatedTexts();
    ASSERT_GE(pairs.size(), 20u);
    double averageRelated, averageUnrelated, sentenceRelated, sentenceUnrelated;
    std::size_t averageFirsts, sentenceFirsts;
    const double averageGap = separation(Embedder(model_, Embedder::SentenceModel::off), pairs,
                                         &averageRelated, &averageUnrelated, &averageFirsts);
    const double sentenceGap = separation(Embedder(model_, Embedder::SentenceModel::on), pairs,
                                          &sentenceRelated, &sentenceUnrelated, &sentenceFirsts);
    std::printf(
        "word average:   related %.3f  unrelated %.3f  gap %.3f  own folder first %zu/%zu\n",
        averageRelated, averageUnrelated, averageGap, averageFirsts, pairs.size());
    std::printf(
        "sentence model: related %.3f  unrelated %.3f  gap %.3f  own folder first %zu/%zu\n",
        sentenceRelated, sentenceUnrelated, sentenceGap, sentenceFirsts, pairs.size());
    EXPECT_LT(sentenceUnrelated, 0.1);
    EXPECT_GT(sentenceRelated, 0.4);
    EXPECT_GT(sentenceGap, averageGap);
    EXPECT_GE(sentenceFirsts, averageFirsts);
}

}  // namespace
}  // namespace qv
