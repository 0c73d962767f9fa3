// Indexing speed: the folder indexer over a generated tree of 20,000 folders (depth up to 6, ten
// files each), against `find <tree> -type d` over the same tree, timed in the same run.
//
// Counters: folders_per_s (indexer), find_ratio (indexer time / find time; goal: at most 2).
// "with_vectors" embeds every profile with the English word vectors when they are found
// (QUORVANTEL_WORD_VECTORS, else ~/.cache/quorvantel/word-vectors.bin), as the application does;
// "no_vectors" measures the walk and the profiles alone.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "places/FolderIndexer.h"
#include "text/Embedder.h"

// POSIX leaves this declaration to the program; findSeconds passes it on so that find inherits the
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// These four values depend on each other. Six folders in each parent give 6 + 36 + 216 + 1,296 +
// 7,776 = 9,330 folders down to level five, so the remaining 10,670 fall on level six, which has
// room for 46,656. With a branching of 5, six levels hold only 19,530 and the constructor throws.
constexpr int folderCount = 20000;
constexpr int maxDepth = 6;
constexpr int filesPerFolder = 10;
constexpr int branching = 6;

// The generated tree, made once per process and removed at exit.
class Tree {
public:
    Tree() {
        std::string pattern = (fs::temp_directory_path() / "qv-indexer-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        static const std::array<const char*, 8> folderWords{"Clients", "Invoices", "Projects",
                                                            "Taxes",   "Archive",  "Reports",
                                                            "Photos",  "Contracts"};
        // There must be at least filesPerFolder names here, and each needs its "{}": without it,
        // find returns npos and replace throws.
        static const std::array<const char*, 10> fileWords{
            "Invoice_2023_{}.pdf", "Meeting notes {}.docx",    "TaxReturn{}_final.pdf",
            "scan{}.jpg",          "Budget {}.xlsx",           "Contract-Acme-{}.pdf",
            "receipt {}.png",      "Quarterly report {}.pptx", "README{}",
            "statement_{}.csv"};
        struct Pending {
            fs::path path;
            int depth;
        };
        // The queue makes the tree grow level by level: parents are taken from the front and new
        // folders join at the back. Upper levels are therefore full before a deeper one begins.
        std::deque<Pending> queue{{root_, 0}};
        int made = 0;
        while (!queue.empty() && made < folderCount) {
            const Pending parent = queue.front();
            queue.pop_front();
            // The count is tested here as well as in the outer loop, so that the tree stops at
            // exactly folderCount even partway through a parent. Folders at maxDepth get no
            // children.
            for (int i = 0; i < branching && made < folderCount && parent.depth < maxDepth; ++i) {
                const fs::path folder =
                    parent.path /
                    (std::string(folderWords[static_cast<std::size_t>(made) % folderWords.size()]) +
                     " " + std::to_string(made));
                fs::create_directory(folder);
                for (int f = 0; f < filesPerFolder; ++f) {
                    std::string name = fileWords[static_cast<std::size_t>(f)];
                    // Numbers are unique across the tree: folder 12 and file 3 give 12 * 10 + 3,
                    // so "scan123.jpg".
                    name.replace(name.find("{}"), 2, std::to_string(made * filesPerFolder + f));
                    std::ofstream(folder / name) << "x";
                }
                ++made;
                queue.push_back({folder, parent.depth + 1});
            }
        }
        if (made != folderCount) throw std::runtime_error("tree too small");
    }
    ~Tree() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// The tree is built on the first call, outside the timed section, and both benchmarks share it.
const Tree& tree() {
    static const Tree made;
    return made;
}

// Runs `find <root> -type d` with its output discarded; the wall time it took.
double findSeconds(const std::string& root) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // argv takes pointers to writable characters, so each argument lives in a string of its own
    // that outlasts the spawn call.
    std::string program = "find", typeFlag = "-type", dirs = "d", rootArg = root;
    std::array<char*, 5> argv{program.data(), rootArg.data(), typeFlag.data(), dirs.data(),
                              nullptr};
    // The clock starts before the spawn and is read after waitpid, so starting the process counts
    // towards find's time.
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so any value but zero means that no child was
    // started.
    if (spawned != 0) throw std::runtime_error("cannot run find");
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::shared_ptr<const qv::Embedder> englishEmbedder() {
    std::vector<fs::path> folders;
    if (const char* home = std::getenv("HOME"))
        folders.push_back(fs::path(home) / ".cache" / "quorvantel");
    return qv::Embedder::english(folders);
}

// Each iteration indexes the tree and then runs find, so that both meet similar conditions on the
// machine. Only the indexer's seconds go to SetIterationTime; this is why the benchmarks are
// registered with UseManualTime.
void indexTree(benchmark::State& state, const qv::Embedder& embedder) {
    const std::string& root = tree().root();
    const qv::CloudRoot place = qv::CloudRoot::make(qv::CloudProviderKind::local, "Bench", root);
    const qv::FolderIndexer indexer(embedder, maxDepth, 24, 20000);
    findSeconds(root);  // warm the caches for both alike
    double indexTotal = 0;
    double findTotal = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto result = indexer.index({place}, {});
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(result.folders.data());
        rows = result.folders.size();
        state.SetIterationTime(seconds);
        indexTotal += seconds;
        findTotal += findSeconds(root);
    }
    // An incomplete walk would look fast, so the run is marked as an error.
    if (rows != folderCount) state.SkipWithError("the indexer did not find every folder");
    const double iterations = static_cast<double>(state.iterations());
    // rows is the count of one iteration while indexTotal covers all of them, hence the
    // multiplication: 20,000 rows, 2 iterations and 0.5 s in total give 80,000 folders per second.
    state.counters["folders_per_s"] = static_cast<double>(rows) * iterations / indexTotal;
    state.counters["find_ms"] = 1000.0 * findTotal / iterations;
    // Both totals cover the same iterations, so their number cancels out: 0.5 s against 0.4 s
    // gives 1.25.
    state.counters["find_ratio"] = indexTotal / findTotal;
    state.counters["vectors"] = embedder.isAvailable() ? 1 : 0;
}

// The library may call this function several times while it settles the number of iterations; the
// static embedder is loaded only once.
void BM_IndexTree_with_vectors(benchmark::State& state) {
    static const auto embedder = englishEmbedder();
    indexTree(state, *embedder);
}

void BM_IndexTree_no_vectors(benchmark::State& state) {
    static const qv::Embedder embedder;
    indexTree(state, embedder);
}

// The two seconds of MinTime are counted in manual time, so the find runs come on top and the
// benchmark takes longer than that by the clock.
BENCHMARK(BM_IndexTree_with_vectors)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IndexTree_no_vectors)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
