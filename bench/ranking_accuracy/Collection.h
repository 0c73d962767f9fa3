#pragma once
// A labelled collection as the benchmark uses it: the documents of a folder tree built by
// bench/ranking_collections.py, split into the documents that already lie in their folders when
// the home is indexed (`seed`) and those that arrive one at a time and are filed (`online`), in
// one fixed order. The split and the order depend on nothing but the tree and `seedShare`, so
// every ranker of one run, and every run, sees the same documents in the same order.

#include <filesystem>
#include <string>
#include <vector>

namespace qv::Accuracy {

struct Document {
    std::string folder;  // the true folder, relative to the collection's top ("Mail/FoRK")
    std::string name;    // the file name it arrives under, extension included
    std::string text;    // of an original document, the text the application reads from it
    // A document kept as it came: the file that arrives is a copy of this one. Empty for a
    // document written from its text.
    std::filesystem::path original;
};

struct Collection {
    std::string name;
    // "pdf", "eml" or "txt": how documents are written from their text; "original": every
    // document is a copy of its original file.
    std::string format;
    std::vector<std::string> folders;  // every folder holding documents, sorted
    std::vector<Document> seed;        // in the folders from the start, by folder
    std::vector<Document> online;      // filed one at a time, in this order
};

// Reads the collection at `root` (its `format` file and every "<name>.txt" below it, or every
// file below it for a collection of originals, whose text is read as the application reads it). Of
// each folder's documents, a shuffled `seedShare` (at least one, and at least one left over) is
// seed; the rest are online, shuffled across folders. Throws std::runtime_error when `root` holds
// no collection.
Collection loadCollection(const std::filesystem::path& root, double seedShare);

// The collections below `folder`, by name; `only` keeps the one of that name when not empty.
std::vector<std::filesystem::path> collectionsIn(const std::filesystem::path& folder,
                                                 const std::string& only);

// Which collections a run reads, and how they are split, as the command line says.
struct CollectionChoice {
    // Where bench/ranking_collections.py puts them: $XDG_CACHE_HOME (else ~/.cache), then
    // quorvantel/ranking/collections.
    std::filesystem::path collections = defaultCollectionsFolder();
    std::string only;  // one collection by name; empty: all
    double seedShare = 0.25;

    static std::filesystem::path defaultCollectionsFolder();
    // Takes the command-line option `--collections`, `--only` or `--seed-share` with its value;
    // false for any other option.
    bool take(const std::string& option, const std::string& value);
};

}  // namespace qv::Accuracy
