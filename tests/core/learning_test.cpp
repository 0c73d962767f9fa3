/*
 * Turns filings into lessons for a folder and compares what was learned. Words from the file name,
 * the names found, the text and any extra terms are counted, and those too common across the
 * folder index are dropped. The remaining terms go to the end of the folder's profile, and a new
 * vector is made from that profile. A lesson leaves the folder alone until appliedTo is called, so
 * a series of filings has to pass each result on to the next. Small made-up word vectors keep the
 * directions in the vector checks predictable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "WordVectorFixture.h"
#include "model/LearnedTerms.h"
#include "ranking/FilingLearning.h"
#include "support/Text.h"
#include "text/Vector.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using TestSupport::WordVectorFixture;

// The ID is the path and is built before `id` is moved into the name; the display path then reads
// f.name, because `id` may no longer be used. The embedding is not set, so a test that compares
// vectors has to fill it in.
IndexedFolder folder(std::string id, std::string profile) {
    IndexedFolder f;
    f.id = "/home/u/Documents/" + id;
    f.path = f.id;
    f.name = std::move(id);
    f.displayPath = "Documents / " + f.name;
    f.profile = std::move(profile);
    return f;
}

// The file name stays unset, because the calls below pass it separately.
FileFeatures features(std::vector<std::string> tokens, std::vector<std::string> entities = {}) {
    FileFeatures f;
    f.tokens = std::move(tokens);
    f.entities = std::move(entities);
    return f;
}

// The index of a learning step: the destination folder, `holding` folders whose profiles hold
// `term`, and unrelated folders up to `size` in all.
std::vector<IndexedFolder> indexOf(std::size_t size, std::size_t holding, const std::string& term) {
    std::vector<IndexedFolder> index{folder("Target", "Target contains")};
    // The destination counts towards `size`, so indexOf(150, 5, term) gives Target and Folder0 to
    // Folder148, with the term in Folder0 to Folder4. `holding` has to be smaller than `size`, or
    // fewer folders than asked for hold the term.
    for (std::size_t i = 0; index.size() < size; ++i) {
        const std::string id = "Folder" + std::to_string(i);
        index.push_back(folder(id, id + " contains" + (i < holding ? " " + term : "")));
    }
    return index;
}

class FilingLearningTest : public ::testing::Test {
protected:
    // Plumbing and smithers point at right angles, so a profile that gains one of them visibly
    // changes direction.
    FilingLearningTest()
        : words_({{"plumbing", {1, 0}}, {"smithers", {0, 1}}, {"target", {1, 1}}}, {}),
          embedder_(words_.open()) {}

    // Has to be declared before embedder_: members are initialised in this order, and the embedder
    // is built from words_.open().
    WordVectorFixture words_;
    Embedder embedder_;
};

TEST_F(FilingLearningTest, LearnsTheTermsEachFilingTeaches) {
    struct Case {
        const char* what;
        std::string name;
        // Without a value the filing is learned from its name and extra terms alone, as for a file
        // whose content was not read.
        std::optional<FileFeatures> features;
        std::vector<std::string> extraTerms;
        std::vector<std::string> learned;  // empty: the filing teaches nothing
    };
    // Terms are ordered by count, then by text. In the smithers row, smithers counts 3 (name,
    // found name, text), plumbing 2 and valves 1, while quote is left out. In the twelve-term row
    // the name has thirteen words; mike also occurs in the text and leads with 2, the others
    // follow alphabetically, and lima is the one cut off.
    const Case cases[] = {
        {"a four-digit year counts, a five-digit number does not",
         "Invoice 2024 12345.pdf",
         std::nullopt,
         {},
         {"2024"}},
        {"a run of five digits inside a word drops it",
         "ref 2024.pdf",
         features({"acct123456", "plumbing"}),
         {},
         {"2024", "plumbing"}},
        {"capitals in the name count in lower case, also where the text has them",
         "IRS refund.pdf",
         features({"irs", "refund", "irs"}),
         {},
         {"irs", "refund"}},
        {"a short word in lower case in the name does not count",
         "irs refund.pdf",
         std::nullopt,
         {},
         {"refund"}},
        {"capitals of the text alone do not make a short word count",
         "refund.pdf",
         features({"irs", "refund"}),
         {},
         {"refund"}},
        {"five capitals are no short word and long enough anyway",
         "NASA ABCDE.pdf",
         std::nullopt,
         {},
         {"abcde", "nasa"}},
        {"equal counts are taken in ascending order",
         "zebra apple mango.pdf",
         std::nullopt,
         {},
         {"apple", "mango", "zebra"}},
        {"a word met in the name, the names found and the text counts three times",
         "plumbing smithers.pdf",
         features({"smithers", "quote", "valves"}, {"Smithers Plumbing"}),
         {},
         {"smithers", "plumbing", "valves"}},
        {"routing stop words and filler words are left out",
         "Final invoice Smithers.pdf",
         features({"services", "please", "invoice", "kangaroo"}),
         {},
         {"kangaroo", "smithers"}},
        {"extra terms count after the document's, short ones skipped",
         "kangaroo.pdf",
         std::nullopt,
         {"wombat", "kangaroo", "emu"},
         {"kangaroo", "wombat"}},
        {"at most twelve terms, the highest counts first",
         "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike.pdf",
         features({"mike"}),
         {},
         {"mike", "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
          "juliet", "kilo"}},
        {"a filing of generic, short and numeric words teaches nothing",
         "the final draft scan 123456.pdf",
         features({"document", "information", "please", "tax"}),
         {},
         {}},
        {"a name without words and no features teach nothing", "2.pdf", std::nullopt, {}, {}},
    };
    // The index holds only the destination, whose profile has none of the taught terms, so no term
    // can be dropped here for being common.
    const std::vector<IndexedFolder> index{folder("Target", "Target contains")};
    for (const Case& c : cases) {
        // Points into the case itself, which outlives the call; null stands for no features.
        const FileFeatures* read = c.features ? &*c.features : nullptr;
        const auto lesson =
            FilingLearning::learnFromFiling(index[0], read, c.name, c.extraTerms, index, embedder_);
        // A filing that teaches nothing gives no lesson at all rather than one with an empty list.
        if (c.learned.empty()) {
            EXPECT_EQ(lesson, std::nullopt) << c.what;
            continue;
        }
        // Ends the test on failure, since reading through an empty optional is undefined.
        ASSERT_TRUE(lesson.has_value()) << c.what;
        EXPECT_THAT(lesson->terms, ElementsAreArray(c.learned)) << c.what;
    }
}

TEST_F(FilingLearningTest, CountsEveryOccurrenceInOrderOfFirstMeeting) {
    // Smithers occurs in the name, the tokens and a found name and counts 3. Plumbing occurs in
    // the name and a found name, acme in a found name and the extra terms, so both count 2. The
    // list stays in order of first meeting, with plumbing ahead of smithers despite its lower
    // count; sorting by count belongs to the later choice of terms.
    const auto read = features({"smithers", "quote"}, {"Smithers Plumbing", "Acme"});
    EXPECT_THAT(FilingLearning::countedTerms("Plumbing quote Smithers.pdf", &read, {"acme"}),
                ElementsAre(FilingLearning::TermCount{"plumbing", 2},
                            FilingLearning::TermCount{"smithers", 3},
                            FilingLearning::TermCount{"acme", 2}));
}

TEST_F(FilingLearningTest, TermsCommonAcrossTheIndexAreNotLearned) {
    struct Case {
        std::size_t folders;
        std::size_t holding;  // other profiles holding the term
        bool learned;
    };
    // The limit is the larger of 5 and a fortieth of the folder count, and a term held by exactly
    // that many profiles is still learned. At 200 folders both give 5; at 439 the division gives
    // 10, so 11 holders are too many.
    const Case cases[] = {
        {150, 5, true},  {150, 6, false},  // below 200 folders the limit is 5
        {199, 5, true},  {200, 5, true},   {200, 6, false},
        {400, 10, true}, {400, 11, false},  // 400 / 40
        {439, 10, true}, {439, 11, false},  // the remainder is dropped
    };
    for (const Case& c : cases) {
        const auto index = indexOf(c.folders, c.holding, "plumbing");
        const auto lesson = FilingLearning::learnFromFiling(index[0], nullptr, "plumbing.pdf", {},
                                                            index, embedder_);
        EXPECT_EQ(lesson.has_value(), c.learned) << c.folders << " folders, " << c.holding;
    }
    // An empty index still gets the lower bound of 5, and there is no upper bound at 20000
    // folders: 20000 / 40 = 500.
    EXPECT_EQ(FilingLearning::rarityLimit(0), 5u);
    EXPECT_EQ(FilingLearning::rarityLimit(20000), 500u);
}

TEST_F(FilingLearningTest, ProfilesCountOnceEachAndTheirLearnedPartCounts) {
    // Five other profiles hold the term, one of them twice and one only in its learned part;
    // the destination's own profile makes the sixth.
    auto index = indexOf(150, 0, "");
    index[0].profile = "Target contains . plumbing";
    // The doubled word shows whether profiles or occurrences are counted.
    index[1].profile = "Folder0 contains plumbing plumbing";
    index[2].profile = "Folder1 contains . plumbing";
    for (std::size_t i = 3; i <= 5; ++i) index[i].profile += " plumbing";
    index[6].profile = "";  // empty profiles count for nothing
    // Six profiles hold the term, one more than the limit for 150 folders. Leaving out either the
    // destination or the learned part of Folder1 would give five and let the term through.
    EXPECT_EQ(
        FilingLearning::learnFromFiling(index[0], nullptr, "plumbing.pdf", {}, index, embedder_),
        std::nullopt);
    // Five holders remain, which is just allowed. Counting the two mentions in Folder0 separately
    // would make six again and refuse the term.
    index[0].profile = "Target contains";
    EXPECT_TRUE(
        FilingLearning::learnFromFiling(index[0], nullptr, "plumbing.pdf", {}, index, embedder_)
            .has_value());
}

TEST_F(FilingLearningTest, TheTermsBecomeTheNewestGroupAndReachTheVector) {
    IndexedFolder target = folder("Target", "Target contains . plumbing");
    // The vector has to match the profile before the filing, or the comparison below would not
    // show what the filing changed.
    target.embedding = embedder_.embed(target.profile);
    target.filedCount = 3;
    const std::vector<IndexedFolder> index{target};

    const auto lesson =
        FilingLearning::learnFromFiling(target, nullptr, "Smithers.pdf", {}, index, embedder_);
    ASSERT_TRUE(lesson.has_value());
    // " . " separates the indexed part from the learned groups and the groups from each other,
    // with the newest last.
    EXPECT_EQ(lesson->profile, "Target contains . plumbing . smithers");
    ASSERT_TRUE(lesson->embedding.has_value());
    EXPECT_EQ(lesson->embedding, embedder_.embed("Target contains . plumbing . smithers"));
    EXPECT_NE(lesson->embedding, target.embedding);

    // Applying a lesson replaces the profile and the vector but does not count the filing:
    // filedCount stays 3.
    const IndexedFolder updated = lesson->appliedTo(target);
    EXPECT_EQ(updated.profile, lesson->profile);
    EXPECT_EQ(updated.embedding, lesson->embedding);
    EXPECT_EQ(updated.filedCount, 3);
    EXPECT_EQ(updated.id, target.id);
}

TEST_F(FilingLearningTest, ALongProfileDropsItsOldestLearnedTextFirst) {
    const std::string indexedPart(1400, 'x');
    const std::string oldLearned(200, 'y');
    // The profile has 1400 + 3 + 200 = 1603 characters, and the new group with its separator adds
    // 18 more.
    const IndexedFolder target = folder("Target", indexedPart + " . " + oldLearned);
    const auto lesson = FilingLearning::learnFromFiling(target, nullptr, "kangaroo wombat.pdf", {},
                                                        {target}, embedder_);
    ASSERT_TRUE(lesson.has_value());
    // The profile is filled right up to the limit, so no more old text goes than needed. The "y"
    // before the last separator shows that part of the old group survives, while the new group
    // stays whole and the indexed part is untouched.
    EXPECT_EQ(lesson->profile.size(), LearnedTerms::limit);
    EXPECT_TRUE(lesson->profile.ends_with("y . kangaroo wombat"));
    EXPECT_EQ(LearnedTerms::indexed(lesson->profile), indexedPart);
}

// Learned terms go to the end of a profile; every filing must still reach the folder's vector,
// also when the indexed part is long.
TEST(FilingLearningVector, EveryFilingReachesTheVectorOfALongProfile) {
    // A word model with a sentence model: sixty frequent words, then "ledger".
    std::vector<TestSupport::FixtureWord> vocabulary;
    // The frequent words all point one way and ledger at a right angle to them, so a profile full
    // of ledger words starts far from that direction.
    for (int rank = 0; rank < 60; ++rank)
        vocabulary.push_back({"w" + std::to_string(rank), {0.0f, 1.0f}});
    vocabulary.push_back({"ledger", {1.0f, 0.0f}});
    const WordVectorFixture words(vocabulary, {0.0f, 1.0f});
    const Embedder embedder(words.open());
    ASSERT_TRUE(embedder.hasSentenceModel());

    // An indexed part of about 1,000 characters: the ledger folder and the names of its files.
    std::string indexedPart = "Ledger. Documents Ledger. Contains: ";
    // Gives 26 * 4 = 104 made-up names of ten characters each, separator included, which with the
    // 36 characters before them makes 1,076. The std::string is needed because adding a char to a
    // literal would move the pointer.
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'd'; ++b) indexedPart += std::string("ledger") + a + b + ", ";
    }
    // The test only means something for a profile of this length, so it stops if the text above is
    // changed too far.
    ASSERT_GT(indexedPart.size(), 900u);
    ASSERT_LT(indexedPart.size(), 1200u);
    IndexedFolder target = folder("Ledger", indexedPart);
    target.embedding = embedder.embed(target.profile);

    // None of these words is in the vocabulary above or in the ledger profile.
    const std::vector<std::string> filings{"quokka numbat.pdf",         "bilby dunnart.pdf",
                                           "potoroo bettong.pdf",       "wallaroo quoll.pdf",
                                           "antechinus phascogale.pdf", "pademelon woylie.pdf"};
    for (const std::string& name : filings) {
        const auto lesson =
            FilingLearning::learnFromFiling(target, nullptr, name, {}, {target}, embedder);
        ASSERT_TRUE(lesson.has_value()) << name;
        ASSERT_TRUE(lesson->embedding.has_value()) << name;
        // The vector of the new terms alone is the direction in which the folder has to move.
        const auto taught = embedder.embed(Text::joined(lesson->terms, " "));
        EXPECT_NE(lesson->embedding, target.embedding) << name;
        // A changed vector is not enough: it has to come closer to the new terms by a clear margin
        // of 0.05.
        EXPECT_GT(Vector::cosine(*lesson->embedding, *taught),
                  Vector::cosine(*target.embedding, *taught) + 0.05)
            << name;
        // The indexed part reaches it still.
        EXPECT_GT(Vector::cosine(*lesson->embedding, *embedder.embed(indexedPart)), 0.3) << name;
        // Has to come last, as the checks above need the vector from before the filing. Each
        // filing then builds on the groups of the earlier ones, so the sixth meets a profile that
        // already learned five times.
        target = lesson->appliedTo(target);
    }
}

TEST_F(FilingLearningTest, WithoutAWordModelTheProfileStillLearns) {
    // A default-made embedder has no word model, so the lesson carries a new profile but no
    // vector.
    const Embedder none;
    const IndexedFolder target = folder("Target", "Target contains");
    const auto lesson =
        FilingLearning::learnFromFiling(target, nullptr, "kangaroo.pdf", {}, {target}, none);
    ASSERT_TRUE(lesson.has_value());
    EXPECT_EQ(lesson->profile, "Target contains . kangaroo");
    EXPECT_EQ(lesson->embedding, std::nullopt);
}

}  // namespace
}  // namespace qv
