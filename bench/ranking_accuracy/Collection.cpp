/*
 * Loads a labelled folder tree and splits it into seed and online documents, finds such trees
 * below a folder, and reads the options that choose among them. Loading gathers the documents by
 * folder, puts each group in a fixed order, shuffles it with a seed made from names, and then
 * divides it. Sorting has to come before shuffling, since a seeded shuffle repeats only when its
 * input order does.
 */
#include "ranking_accuracy/Collection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "capture/FeatureExtractor.h"

namespace qv::Accuracy {
namespace {

// How much of an original document's text is read for the baselines: what the application's
// reader gives at most.
constexpr std::size_t kReadChars = 100000;

// A file that cannot be opened gives an empty string, not an error; the check for a missing
// collection relies on this.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// FNV-1a: a seed that is the same on every platform and standard library.
std::uint32_t stableHash(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    // The product wraps modulo 2^32, as unsigned arithmetic guarantees, which keeps the hash
    // identical everywhere.
    for (const unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// Fisher-Yates on the engine's raw output, so the order does not depend on the standard
// library's distributions.
template <typename T>
void shuffle(std::vector<T>& items, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Each pass swaps the last open slot with one of the first i items, itself included; lists of
    // zero or one item are left alone.
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[random() % i]);
}

}  // namespace

Collection loadCollection(const std::filesystem::path& root, double seedShare) {
    Collection collection;
    collection.name = root.filename().string();
    std::istringstream format(contents(root / "format"));
    // Extraction stops at whitespace, so a trailing newline in the file does not become part of
    // the format.
    format >> collection.format;
    if (collection.format.empty()) throw std::runtime_error("no collection at " + root.string());

    const bool originals = collection.format == "original";
    std::map<std::string, std::vector<Document>> byFolder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Files directly in the root, such as `format` itself, belong to no folder and are
        // skipped.
        if (!entry.is_regular_file() || entry.path().parent_path() == root) continue;
        if (!originals && entry.path().extension() != ".txt") continue;
        Document document;
        document.folder = entry.path().parent_path().lexically_relative(root).string();
        if (originals) {
            document.name = entry.path().filename().string();
            document.original = entry.path();
            document.text =
                FeatureExtractor::features(entry.path().string(), kReadChars).textSnippet;
        } else {
            // The stored "a.txt" arrives as "a.pdf" when the format is "pdf".
            document.name = entry.path().stem().string() + "." + collection.format;
            document.text = contents(entry.path());
        }
        byFolder[document.folder].push_back(std::move(document));
    }
    for (auto& [folder, documents] : byFolder) {
        if (documents.size() < 2) continue;  // nothing to seed it with and file into it
        collection.folders.push_back(folder);
        // Directory iteration has no specified order, so sorting by name gives the shuffle the
        // same start each time.
        std::sort(documents.begin(), documents.end(),
                  [](const Document& a, const Document& b) { return a.name < b.name; });
        shuffle(documents, stableHash(collection.name + "/" + folder));
        const auto share = static_cast<std::size_t>(
            std::lround(seedShare * static_cast<double>(documents.size())));
        // At a share of 0.25, 10 documents give lround(2.5) = 3 seeds. A share of 1 with 4
        // documents is held to 3, leaving one to file. The size check above keeps the upper bound
        // from falling below 1.
        const std::size_t seeds = std::clamp<std::size_t>(share, 1, documents.size() - 1);
        for (std::size_t i = 0; i < documents.size(); ++i)
            (i < seeds ? collection.seed : collection.online).push_back(std::move(documents[i]));
    }
    // Up to here the online documents lie folder by folder; this mixes the folders.
    shuffle(collection.online, stableHash(collection.name));
    return collection;
}

std::vector<std::filesystem::path> collectionsIn(const std::filesystem::path& folder,
                                                 const std::string& only) {
    std::vector<std::filesystem::path> found;
    // A missing folder means an empty list, where the iterator below would throw.
    if (!std::filesystem::is_directory(folder)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!std::filesystem::exists(entry.path() / "format")) continue;
        if (only.empty() || entry.path().filename() == only) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::filesystem::path CollectionChoice::defaultCollectionsFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CACHE_HOME counts as unset. Without HOME as well, the system's temporary
    // directory is the base.
    const std::filesystem::path base = cache && *cache ? std::filesystem::path(cache)
                                       : home          ? std::filesystem::path(home) / ".cache"
                                                       : std::filesystem::temp_directory_path();
    return base / "quorvantel" / "ranking" / "collections";
}

bool CollectionChoice::take(const std::string& option, const std::string& value) {
    if (option == "--collections") {
        collections = value;
    } else if (option == "--only") {
        only = value;
    } else if (option == "--seed-share") {
        // A value that does not start with a number makes std::stod throw; false is kept for
        // unknown options.
        seedShare = std::stod(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace qv::Accuracy
