#pragma once
// What the on-device ranker reads from each folder's texts, kept between rankings: a folder's
// words as ids into one dictionary of every word met, with the texts they were read from, so that
// a folder whose texts changed is read again. Words are compared in their canonical (composed)
// form. The first ranking after start-up, which meets most folders for the first time, reads
// them on several threads; every later one reads the few new or changed folders on its own.
//
// Thread rules: one caller at a time (the ranker calls it under its lock); `prepare` starts
// threads of its own and returns when they are done. Nothing here throws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/FolderList.h"
#include "model/IndexedFolder.h"
#include "support/Prefetch.h"
#include "text/Embedder.h"

namespace qv {

using WordId = std::uint32_t;

class FolderMemo final {
public:
    // Marks a routing stop word among a folder's name words.
    static constexpr WordId routingFlag = WordId{1} << 31;
    // How many candidates a ranking must have, nearly all of them new to the memo, for `prepare`
    // to read them on several threads, and on how many threads at most.
    static constexpr std::size_t readInParallelFrom = 2048;
    static constexpr unsigned maxReadingThreads = 6;

    struct Folder {
        std::string texts;     // id, name, displayPath, profile and keywords, each length-prefixed
        double breadth = 0.0;  // min(0.125 x distinct indexed words, 1)
        // One block, for locality: the lexical words (tokens of name, blank, profile; sorted,
        // unique), the distinct path words in order, the name words of 3+ characters that are
        // not numeric (in order, `routingFlag` set on routing stop words), and per keyword its
        // word count followed by its distinct words.
        std::vector<WordId> words;
        std::uint32_t pathAt = 0;
        std::uint32_t nameAt = 0;
        std::uint32_t keywordsAt = 0;
        std::uint64_t usedInCall = 0;

        std::span<const WordId> lexical() const { return {words.data(), pathAt}; }
        std::span<const WordId> path() const {
            return {words.data() + pathAt, std::size_t{nameAt} - pathAt};
        }
        std::span<const WordId> names() const {
            return {words.data() + nameAt, std::size_t{keywordsAt} - nameAt};
        }
        std::span<const WordId> keywords() const {
            return {words.data() + keywordsAt, words.size() - keywordsAt};
        }
    };

    // Starts one ranking of `count` candidates: memos handed out before stay valid until the
    // next call.
    void beginCall(std::size_t count);

    // Reads the candidates on several threads when there are at least `readInParallelFrom` and
    // the memo holds fewer than a quarter as many folders (the first ranking after start-up), so
    // that `folder` finds them made; otherwise does nothing and `folder` reads them one by one.
    // The words are the same either way; only the order of their ids differs, which no result
    // depends on.
    void prepare(FolderList among);

    // The memo of the folder at `position` of the candidates, made afresh when it is new or its
    // texts changed. The folder last seen at that position is tried first, so that ranking the
    // same list again needs no lookup. A folder id given twice in one call with different texts
    // gets a memo of its own for the second copy.
    const Folder& folder(const IndexedFolder& source, std::size_t position);

    // Ends one ranking; bounds the memory when folders come and go by starting over when far
    // more are held than were ranked.
    void endCall();

    // What `folder(source, position)` reads first: the memo last seen at that position.
    Block firstRead(std::size_t position) const;
    // What `folder(source, position)` reads next: the folder's texts, and the texts and words of
    // the memo last seen at that position.
    std::array<Block, 5> laterReads(const IndexedFolder& source, std::size_t position) const;

    // The id of a word; a word no folder holds has none.
    std::optional<WordId> find(const std::string& key) const { return dictionary_.find(key); }
    std::size_t wordCount() const { return dictionary_.size(); }
    const std::string& word(WordId id) const { return dictionary_.word(id); }

    // The word model's vocabulary test, asked once per word for the memo's life (the embedder
    // never changes).
    bool isDictionaryWord(WordId id, const Embedder& embedder);

private:
    // Every word met (the tokenizer's stop words too), each with a dense id in the order met, and
    // per word the last list of words it went into.
    class Dictionary {
    public:
        // The id of the word, taken in its canonical form; a new word gets the next id.
        WordId intern(std::string_view word);
        std::optional<WordId> find(std::string_view key) const;
        std::size_t size() const { return words_.size(); }
        const std::string& word(WordId id) const { return words_[id]; }

        // A new list of words, empty: a number that no word has gone into yet.
        std::uint32_t newList() { return ++lists_; }
        // Puts the word into the list; false when it was there already.
        bool enter(WordId id, std::uint32_t list);
        // Calls `visit` with the id of each token of the text (as `Tokenizer::forEachToken` gives
        // them) that is not yet in the list, and puts it there.
        template <typename Visit>
        void forEachNewToken(std::string_view text, std::uint32_t list, Visit&& visit);

    private:
        // The slot of `key` (whose hash is `hash`) in `slots_`: the one holding it, or the empty
        // one where it goes. `slots_` must have an empty slot.
        std::size_t slotOf(std::string_view key, std::size_t hash) const;
        // Doubles `slots_` (to 1,024 at first) and puts every word in again.
        void grow();

        // Open addressing with linear probing over the words: a slot holds a word's id plus 1, or
        // 0 when empty; never more than half are taken.
        std::vector<WordId> slots_;
        std::vector<std::string> words_;
        std::vector<std::uint32_t> seenIn_;     // the last list each word went into
        std::vector<std::uint8_t> isStopword_;  // by word: 1 for the tokenizer's stop words
        std::uint32_t lists_ = 0;
    };

    // The memo of a folder, its words interned in `dictionary`.
    static Folder make(const IndexedFolder& source, Dictionary& dictionary);
    // Rewrites the folder's word ids through `ids` (old id -> new id), keeping each list's rules.
    static void renumber(Folder& folder, const std::vector<WordId>& ids);
    static bool matches(const Folder& folder, const IndexedFolder& source);

    std::unordered_map<std::string, Folder> folders_;
    std::deque<Folder> extras_;       // second copies of a folder id within the current call
    std::vector<Folder*> lastOrder_;  // the memos of the last call, in candidate order
    std::uint64_t call_ = 0;
    Dictionary dictionary_;
    std::vector<std::int8_t> vocabulary_;  // by word: -1 not asked yet, 0 no, 1 yes
};

}  // namespace qv
