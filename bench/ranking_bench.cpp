// Ranks 1,000 and 20,000 generated folders for one caught file through LocalSuggester::explain,
// beside a bare cosine scan over the same vectors, of the sentence model's size (a 100-dimensional
// meaning channel and the word channel). Goals for 20,000 folders on one thread (medians): a
// warm ranking within 3 times the bare scan, and the first ranking (every folder's words still to
// be read, which it reads on several threads) within 100 ms.
//
// The folders look like a real index: names and paths of two to five levels from a vocabulary
// of made-up words (some in the word model, some not), profiles of the name, path words and a
// few dozen file-name words, a learned part on some, keywords on a few, filing history on a
// fifth. The file carries forty tokens, three entities and a snippet.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WordVectorWriter.h"
#include "ranking/LocalSuggester.h"
#include "text/Vector.h"

namespace {

using namespace qv;

// The word model's dimension, and the size of a sentence vector made with it.
constexpr std::size_t dimension = 100;
constexpr std::size_t sentenceSize = dimension + Embedder::wordBuckets;

std::vector<std::string> makeVocabulary(std::mt19937& random, std::size_t count) {
    static const char* syllables[] = {"ka",  "lo",  "ri", "van", "tel", "mor", "sen", "da", "pi",
                                      "gus", "ter", "on", "bra", "chi", "nel", "sta", "wo", "ex"};
    std::uniform_int_distribution<int> pick(0, 17), length(2, 4);
    std::vector<std::string> words;
    while (words.size() < count) {
        std::string word;
        for (int i = length(random); i > 0; --i) word += syllables[pick(random)];
        words.push_back(word);
    }
    return words;
}

std::vector<float> randomVector(std::mt19937& random, std::size_t size = sentenceSize) {
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> v(size);
    for (float& x : v) x = normal(random) + 0.5f;  // a shared offset, like real embeddings
    return v;
}

struct Corpus {
    std::filesystem::path folder;
    std::shared_ptr<const Embedder> embedder;
    std::vector<std::string> words;

    Corpus() {
        std::mt19937 random(7);
        words = makeVocabulary(random, 6000);
        // The first 4,000 words are in the word model.
        std::vector<std::string> known(words.begin(), words.begin() + 4000);
        std::vector<float> table;
        for (std::size_t i = 0; i < known.size(); ++i) {
            const auto v = randomVector(random, dimension);
            table.insert(table.end(), v.begin(), v.end());
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        WordVectorWriter::write(folder / "words.bin", dimension, known, table, {});
        embedder = std::make_shared<Embedder>(WordVectors::open(folder / "words.bin"));
    }
    ~Corpus() { std::filesystem::remove_all(folder); }
};

const Corpus& corpus() {
    static const Corpus instance;
    return instance;
}

std::vector<IndexedFolder> makeFolders(std::size_t count) {
    std::mt19937 random(11);
    const auto& words = corpus().words;
    std::uniform_int_distribution<std::size_t> word(0, words.size() - 1), depth(2, 5),
        files(10, 40);
    std::uniform_int_distribution<int> percent(0, 99);
    const TimePoint now = std::chrono::system_clock::now();
    std::vector<IndexedFolder> folders;
    folders.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        IndexedFolder f;
        std::vector<std::string> parts;
        for (std::size_t d = depth(random); d > 0; --d) parts.push_back(words[word(random)]);
        parts.back()[0] = static_cast<char>(parts.back()[0] - 'a' + 'A');
        f.name = parts.back() + " " + std::to_string(i % 100);
        for (const auto& part : parts) f.displayPath += (f.displayPath.empty() ? "" : " / ") + part;
        f.id = "/home/user/" + f.displayPath + "/" + std::to_string(i);
        f.path = f.id;
        f.depth = static_cast<std::int64_t>(parts.size());
        f.profile = f.name + " " + f.displayPath + " contains";
        for (std::size_t k = files(random); k > 0; --k) f.profile += " " + words[word(random)];
        if (percent(random) < 30) {
            f.profile += " . ";
            for (int k = 0; k < 12; ++k) f.profile += words[word(random)] + " ";
        }
        f.embedding = randomVector(random);
        if (percent(random) < 20) {
            f.filedCount = percent(random) % 25;
            f.lastFiledAt = now - std::chrono::hours(percent(random) * 24);
        }
        if (percent(random) < 3) f.keywords = {words[word(random)], words[word(random)] + " tax"};
        folders.push_back(std::move(f));
    }
    return folders;
}

FileFeatures makeFile() {
    std::mt19937 random(5);
    const auto& words = corpus().words;
    std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
    FileFeatures features;
    features.filename = words[word(random)] + " " + words[word(random)] + " 2024.pdf";
    features.kind = FileKind::pdf;
    for (int i = 0; i < 40; ++i) features.tokens.push_back(words[word(random)]);
    features.entities = {words[word(random)] + " " + words[word(random)], words[word(random)],
                         words[word(random)] + " Pty"};
    for (int i = 0; i < 60; ++i) features.textSnippet += words[word(random)] + " ";
    return features;
}

// The folders of one size, made once per process.
const std::vector<IndexedFolder>& foldersOf(std::size_t count) {
    static std::map<std::size_t, std::vector<IndexedFolder>> made;
    auto it = made.find(count);
    if (it == made.end()) it = made.emplace(count, makeFolders(count)).first;
    return it->second;
}

void BM_Explain(benchmark::State& state) {
    const auto& folders = foldersOf(static_cast<std::size_t>(state.range(0)));
    const auto features = makeFile();
    std::mt19937 random(3);
    const std::optional<std::vector<float>> fileVector = randomVector(random);
    // One suggester per size, kept, as the application keeps its one: its first call reads
    // every folder's words.
    static std::map<std::size_t, std::unique_ptr<LocalSuggester>> suggesters;
    auto& suggester = suggesters[folders.size()];
    if (!suggester) {
        suggester = std::make_unique<LocalSuggester>(corpus().embedder, RankingWeights{});
        benchmark::DoNotOptimize(suggester->explain(features, fileVector, folders));
    }
    for (auto _ : state) {
        auto explained = suggester->explain(features, fileVector, folders);
        benchmark::DoNotOptimize(explained.data());
    }
}

// What the ranking engine asks for: the whole order, but only the best eight folders copied.
void BM_SuggestTop8(benchmark::State& state) {
    const auto& folders = foldersOf(static_cast<std::size_t>(state.range(0)));
    const auto features = makeFile();
    std::mt19937 random(3);
    const std::optional<std::vector<float>> fileVector = randomVector(random);
    const LocalSuggester suggester(corpus().embedder, RankingWeights{});
    benchmark::DoNotOptimize(suggester.suggest(features, fileVector, folders, 8));
    for (auto _ : state) {
        auto suggestions = suggester.suggest(features, fileVector, folders, 8);
        benchmark::DoNotOptimize(suggestions.data());
    }
}

// The first ranking after start-up, when every folder's words are still to be read.
void BM_ExplainFirstCall(benchmark::State& state) {
    const auto& folders = foldersOf(static_cast<std::size_t>(state.range(0)));
    const auto features = makeFile();
    std::mt19937 random(3);
    const std::optional<std::vector<float>> fileVector = randomVector(random);
    for (auto _ : state) {
        auto suggester = std::make_unique<LocalSuggester>(corpus().embedder, RankingWeights{});
        auto explained = suggester->explain(features, fileVector, folders);
        benchmark::DoNotOptimize(explained.data());
        // Letting go of the memo is no part of the ranking: the application keeps its suggester.
        state.PauseTiming();
        explained.clear();
        suggester.reset();
        state.ResumeTiming();
    }
}

void BM_CosineScan(benchmark::State& state) {
    const auto& folders = foldersOf(static_cast<std::size_t>(state.range(0)));
    std::mt19937 random(3);
    const auto fileVector = randomVector(random);
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& folder : folders) sum += Vector::cosine(fileVector, *folder.embedding);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_Explain)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SuggestTop8)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ExplainFirstCall)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CosineScan)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
