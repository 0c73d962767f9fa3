#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/Text.h"
#include "text/NameTagger.h"

namespace qv {
namespace {

using Names = std::vector<std::string>;

// A text with its names marked [[like this]]: the plain text and the marked names.
struct MarkedText {
    std::string file;
    std::string text;
    std::set<std::string> names;  // lower-cased, whitespace runs made single spaces
};

std::string squeezed(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return Text::lowercased(out);
}

MarkedText readMarked(const std::filesystem::path& file) {
    std::ifstream in(file);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    MarkedText marked{file.filename().string(), {}, {}};
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t open = raw.find("[[", at);
        if (open == std::string::npos) {
            marked.text += raw.substr(at);
            break;
        }
        const std::size_t close = raw.find("]]", open);
        marked.text += raw.substr(at, open - at);
        const std::string name = raw.substr(open + 2, close - open - 2);
        marked.text += name;
        marked.names.insert(squeezed(name));
        at = close + 2;
    }
    return marked;
}

std::vector<MarkedText> fixtureTexts() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(QV_FIXTURES_DIR "/names")) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<MarkedText> texts;
    for (const auto& file : files) texts.push_back(readMarked(file));
    return texts;
}

// Precision and recall of the English tagger over the hand-marked documents. Each document's
// names count once each, compared ignoring letter case. The figures are printed for the record;
// the floors keep them from sliding back.
TEST(NameTagger, PrecisionAndRecallOnMarkedDocuments) {
    const std::vector<MarkedText> texts = fixtureTexts();
    ASSERT_GE(texts.size(), 10U);
    ASSERT_TRUE(std::filesystem::exists("/usr/share/dict/american-english"))
        << "the word list package (wamerican) is missing: run scripts/setup";
    int truePositives = 0;
    int predicted = 0;
    int marked = 0;
    for (const MarkedText& text : texts) {
        std::set<std::string> found;
        for (const std::string& name : NameTagger::english().names(text.text))
            found.insert(squeezed(name));
        std::string wrong;
        std::string missed;
        for (const std::string& name : found) {
            if (text.names.contains(name)) {
                ++truePositives;
            } else {
                wrong += " [" + name + "]";
            }
        }
        for (const std::string& name : text.names) {
            if (!found.contains(name)) missed += " [" + name + "]";
        }
        predicted += static_cast<int>(found.size());
        marked += static_cast<int>(text.names.size());
        std::cout << text.file << ": not names:" << wrong << "\n  missed:" << missed << "\n";
    }
    const double precision = predicted == 0 ? 0 : static_cast<double>(truePositives) / predicted;
    const double recall = static_cast<double>(truePositives) / marked;
    std::cout << "names marked " << marked << ", tagged " << predicted << ", right "
              << truePositives << ": precision " << precision << ", recall " << recall << "\n";
    EXPECT_GE(precision, 0.9);
    EXPECT_GE(recall, 0.6);
}

struct TaggerCase {
    const char* text;
    Names names;
};

TEST(NameTagger, RulesOnShortTexts) {
    const TaggerCase cases[] = {
        // Common words in title case are no names, at a line start or inside a sentence.
        {"Invoice Number: 12\nTotal Amount Due\nPayment Terms and Conditions", {}},
        {"Please read the Terms and Conditions of the Agreement.", {}},
        // A lone capitalised word opening a sentence needs a word the list does not know.
        {"Bill To: ACME", {}},
        {"Price list. Mark the date.", {}},
        {"Okafor called.", {"Okafor"}},
        // Runs: joined by single spaces, "&" and initials; broken by commas, columns, lines.
        {"We met Margaret Thornton and Daniel Okafor today.",
         {"Margaret Thornton", "Daniel Okafor"}},
        {"Sent to Thornton & Webb Architects today.", {"Thornton & Webb Architects"}},
        {"Signed by J. Pritchard yesterday.", {"J. Pritchard"}},
        {"Leeds, Wakefield", {"Leeds", "Wakefield"}},
        {"Okafor   Lindqvist", {"Okafor", "Lindqvist"}},
        {"Okafor\nLindqvist", {"Okafor", "Lindqvist"}},
        // Titles and greetings lead to names and are not part of them.
        {"Dear Mr Baker, thank you.", {"Baker"}},
        {"Dear Dr. Payne,", {"Payne"}},
        {"Hi Mark, see you.", {"Mark"}},
        {"Dear Customer, your bill.", {}},
        // Organisation and street endings keep a run whole; a legal form even at a line start.
        {"Bright Futures Ltd\nAccounts", {"Bright Futures Ltd"}},
        {"Salary Avonmouth Logistics Ltd", {"Avonmouth Logistics Ltd"}},
        {"We live at 9 Elm Grove now.", {"Elm Grove"}},
        {"Paid to Nordvik Shipping AS for Items Such As", {"Nordvik Shipping AS"}},
        {"Dear Mr Baker Invoice attached", {"Baker"}},
        {"Harbour Mutual Bank\nStatement", {}},
        {"Call our Customer Service team or the Deposit Protection Service.",
         {"Deposit Protection Service"}},
        {"Closed over Easter and Christmas.", {}},
        // Particles join names; months and weekdays never are names.
        {"the laws of the State of California", {"California"}},
        {"Due on Monday 3 March", {}},
        // Possessives are cut off.
        {"as agreed with Lindqvist's lawyer", {"Lindqvist"}},
        // German text: nouns are capitalised, so only stronger signs count.
        {"Sehr geehrte Frau Vogel, die Wartung der Heizungsanlage ist erledigt. Mit freundlichen "
         "Grüßen Thomas Bergmann",
         {"Vogel", "Thomas Bergmann"}},
    };
    for (const TaggerCase& c : cases) {
        EXPECT_EQ(NameTagger::english().names(c.text), c.names) << c.text;
    }
}

TEST(NameTagger, WithoutWordListsOnlyTitlesAndEndingsFindNames) {
    const NameTagger bare(NameTagger::Lexicon{});
    EXPECT_EQ(bare.names("Okafor called. Dear Mr Okafor, from Green Energy Ltd."),
              (Names{"Okafor", "Green Energy Ltd"}));
}

TEST(NameTagger, ReadsWordListsByLetterCase) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv-words-" + std::to_string(::getpid()));
    std::ofstream(file) << "bill\nBill\nBill's\nLeeds\ninvoice\n";
    const NameTagger::Lexicon lexicon = NameTagger::readWordLists({file.string(), "/nonexistent"});
    std::filesystem::remove(file);
    EXPECT_EQ(lexicon.commonWords, (std::unordered_set<std::string>{"bill", "invoice"}));
    EXPECT_EQ(lexicon.knownNames, (std::unordered_set<std::string>{"Bill", "Leeds"}));
}

}  // namespace
}  // namespace qv
