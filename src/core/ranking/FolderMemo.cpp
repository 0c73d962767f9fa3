#include "ranking/FolderMemo.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "model/LearnedTerms.h"
#include "support/Text.h"
#include "text/Tokenizer.h"
#include "text/WordLists.h"

namespace qv {
namespace {

bool isAllNumeric(std::string_view word) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE) return false;
        i += U16_LENGTH(c);
    }
    return !word.empty();
}

void appendText(std::string& out, std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(text);
}

bool nextTextIs(std::string_view texts, std::size_t& at, std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    if (texts.size() - at < sizeof length + text.size() ||
        std::memcmp(texts.data() + at, &length, sizeof length) != 0 ||
        std::memcmp(texts.data() + at + sizeof length, text.data(), text.size()) != 0) {
        return false;
    }
    at += sizeof length + text.size();
    return true;
}

std::string textsOf(const IndexedFolder& source) {
    std::string texts;
    for (const std::string* text : {&source.id, &source.name, &source.displayPath, &source.profile})
        appendText(texts, *text);
    for (const std::string& keyword : source.keywords) appendText(texts, keyword);
    return texts;
}

// Calls `work(part)` for each part below `parts`: part 0 on the calling thread, each other on a
// thread of its own (or on the calling thread when no thread can be started). Returns when every
// part is done.
template <typename Work>
void inParts(unsigned parts, Work&& work) {
    std::vector<std::thread> threads;
    threads.reserve(parts);
    for (unsigned part = 1; part < parts; ++part) {
        try {
            threads.emplace_back([&work, part] { work(part); });
        } catch (const std::system_error&) {
            work(part);
        }
    }
    work(0u);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

WordId FolderMemo::Dictionary::intern(std::string_view word) {
    // Most words are ASCII, whose canonical form is themselves: no copy to look them up.
    const bool ascii = Text::isAscii(word);
    const std::string canonical = ascii ? std::string() : Text::nfc(word);
    const std::string_view key = ascii ? word : std::string_view(canonical);
    if (slots_.empty()) grow();
    const std::size_t hash = std::hash<std::string_view>{}(key);
    std::size_t at = slotOf(key, hash);
    if (slots_[at] != 0) return slots_[at] - 1;
    const auto id = static_cast<WordId>(words_.size());
    words_.emplace_back(key);
    seenIn_.push_back(0);
    isStopword_.push_back(Tokenizer::isStopword(key));
    if (2 * words_.size() > slots_.size()) {
        grow();
        at = slotOf(key, hash);
    }
    slots_[at] = id + 1;
    return id;
}

std::optional<WordId> FolderMemo::Dictionary::find(std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    const WordId slot = slots_[slotOf(key, std::hash<std::string_view>{}(key))];
    if (slot == 0) return std::nullopt;
    return slot - 1;
}

std::size_t FolderMemo::Dictionary::slotOf(std::string_view key, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        if (slots_[at] == 0 || words_[slots_[at] - 1] == key) return at;
    }
}

void FolderMemo::Dictionary::grow() {
    slots_.assign(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
    for (WordId id = 0; id < words_.size(); ++id) {
        const std::string& word = words_[id];
        slots_[slotOf(word, std::hash<std::string_view>{}(word))] = id + 1;
    }
}

bool FolderMemo::Dictionary::enter(WordId id, std::uint32_t list) {
    if (seenIn_[id] == list) return false;
    seenIn_[id] = list;
    return true;
}

template <typename Visit>
void FolderMemo::Dictionary::forEachNewToken(std::string_view text, std::uint32_t list,
                                             Visit&& visit) {
    // One pointer captured, so that the tokenizer's callback needs no memory of its own. Stop
    // words are told by their id, which costs no second lookup.
    struct Walk {
        Dictionary& dictionary;
        std::uint32_t list;
        Visit& visit;
    } walk{*this, list, visit};
    Tokenizer::forEachLowerWord(text, [w = &walk](std::string_view word) {
        const WordId id = w->dictionary.intern(word);
        if (!w->dictionary.isStopword_[id] && w->dictionary.enter(id, w->list)) w->visit(id);
    });
}

void FolderMemo::beginCall(std::size_t count) {
    ++call_;
    extras_.clear();
    lastOrder_.resize(count, nullptr);
}

void FolderMemo::prepare(FolderList among) {
    if (among.size() < readInParallelFrom || 4 * folders_.size() >= among.size()) return;
    // Every candidate is read, by parts on threads of their own, each part into a dictionary of
    // its own, while this thread gives each folder new to the memo its place. A folder the memo
    // holds already (a quarter of them at most) and the second copy of an id are read in vain.
    const unsigned parts = std::clamp(std::thread::hardware_concurrency(), 1u, maxReadingThreads);
    const auto share = [&](unsigned part) {
        return std::pair(among.size() * part / parts, among.size() * (part + 1) / parts);
    };
    std::vector<Folder> read(among.size());
    std::vector<Dictionary> dictionaries(parts);
    std::vector<Folder*> places(among.size(), nullptr);
    inParts(1 + parts, [&](unsigned part) {
        if (part == 0) {
            folders_.reserve(folders_.size() + among.size());
            for (std::size_t i = 0; i < among.size(); ++i) {
                const auto [it, added] = folders_.try_emplace(among[i].id);
                if (added) places[i] = &it->second;
            }
            return;
        }
        const auto [begin, end] = share(part - 1);
        for (std::size_t i = begin; i < end; ++i) read[i] = make(among[i], dictionaries[part - 1]);
    });
    // The parts' words join the memo's dictionary one part after the other; then each part
    // renumbers its folders' words and puts each folder new to the memo in its place.
    std::vector<std::vector<WordId>> ids(parts);
    for (unsigned part = 0; part < parts; ++part) {
        const Dictionary& own = dictionaries[part];
        ids[part].reserve(own.size());
        for (WordId id = 0; id < own.size(); ++id)
            ids[part].push_back(dictionary_.intern(own.word(id)));
    }
    inParts(parts, [&](unsigned part) {
        const auto [begin, end] = share(part);
        for (std::size_t i = begin; i < end; ++i) {
            if (places[i] == nullptr) continue;
            renumber(read[i], ids[part]);
            *places[i] = std::move(read[i]);
            lastOrder_[i] = places[i];
        }
    });
}

const FolderMemo::Folder& FolderMemo::folder(const IndexedFolder& source, std::size_t position) {
    Folder*& last = lastOrder_[position];
    if (last != nullptr && last->usedInCall != call_ && matches(*last, source)) {
        last->usedInCall = call_;
        return *last;
    }
    auto it = folders_.find(source.id);
    if (it != folders_.end() && matches(it->second, source)) {
        it->second.usedInCall = call_;
        return *(last = &it->second);
    }
    Folder made = make(source, dictionary_);
    made.usedInCall = call_;
    if (it == folders_.end()) {
        return *(last = &folders_.emplace(source.id, std::move(made)).first->second);
    }
    if (it->second.usedInCall == call_) {
        last = nullptr;
        return extras_.emplace_back(std::move(made));
    }
    it->second = std::move(made);
    return *(last = &it->second);
}

void FolderMemo::endCall() {
    extras_.clear();
    if (folders_.size() > 2 * lastOrder_.size() + 1024) *this = FolderMemo();
}

Block FolderMemo::firstRead(std::size_t position) const {
    const Folder* last = lastOrder_[position];
    return last != nullptr ? Block{last, sizeof *last} : Block{};
}

std::array<Block, 5> FolderMemo::laterReads(const IndexedFolder& source,
                                            std::size_t position) const {
    std::array<Block, 5> blocks{{{source.id.data(), source.id.size()},
                                 {source.profile.data(), source.profile.size()},
                                 {source.displayPath.data(), source.displayPath.size()}}};
    if (const Folder* last = lastOrder_[position]) {
        blocks[3] = {last->texts.data(), last->texts.size()};
        blocks[4] = {last->words.data(), last->words.size() * sizeof(WordId)};
    }
    return blocks;
}

bool FolderMemo::isDictionaryWord(WordId id, const Embedder& embedder) {
    if (id >= vocabulary_.size()) vocabulary_.resize(dictionary_.size(), -1);
    std::int8_t& known = vocabulary_[id];
    if (known < 0) known = embedder.isDictionaryWord(dictionary_.word(id)) ? 1 : 0;
    return known == 1;
}

// Every list of a folder's words is built in one pass over each of its texts: the profile is
// read once for its indexed words (the breadth) and, with the name, for its lexical words.
FolderMemo::Folder FolderMemo::make(const IndexedFolder& source, Dictionary& dictionary) {
    Folder folder;
    folder.texts = textsOf(source);
    folder.words.reserve(64);

    const std::uint32_t indexedList = dictionary.newList();
    const std::uint32_t lexicalList = dictionary.newList();
    std::size_t indexedWords = 0;
    const std::string indexed = LearnedTerms::indexed(source.profile);
    dictionary.forEachNewToken(indexed, indexedList, [&](WordId id) {
        if (dictionary.word(id) != "contains") ++indexedWords;
        folder.words.push_back(id);
    });
    folder.breadth = std::min(0.125 * static_cast<double>(indexedWords), 1.0);
    // The indexed words are the lexical list's first members: mark them so.
    for (const WordId id : folder.words) dictionary.enter(id, lexicalList);
    const auto addLexical = [&](WordId id) { folder.words.push_back(id); };
    dictionary.forEachNewToken(source.name, lexicalList, addLexical);
    // The rest of the profile is its learned part (with the separator, which has no word).
    dictionary.forEachNewToken(std::string_view(source.profile).substr(indexed.size()), lexicalList,
                               addLexical);
    std::sort(folder.words.begin(), folder.words.end());

    folder.pathAt = static_cast<std::uint32_t>(folder.words.size());
    dictionary.forEachNewToken(source.displayPath, dictionary.newList(), addLexical);
    folder.nameAt = static_cast<std::uint32_t>(folder.words.size());
    dictionary.forEachNewToken(source.name, dictionary.newList(), [&](WordId id) {
        const std::string& word = dictionary.word(id);
        if (Text::graphemeCount(word) < 3 || isAllNumeric(word)) return;
        folder.words.push_back(WordLists::routingStopwords().contains(word) ? (id | routingFlag)
                                                                            : id);
    });
    folder.keywordsAt = static_cast<std::uint32_t>(folder.words.size());
    for (const std::string& keyword : source.keywords) {
        const std::size_t countAt = folder.words.size();
        folder.words.push_back(0);
        dictionary.forEachNewToken(keyword, dictionary.newList(), addLexical);
        folder.words[countAt] = static_cast<WordId>(folder.words.size() - countAt - 1);
    }
    return folder;
}

void FolderMemo::renumber(Folder& folder, const std::vector<WordId>& ids) {
    const auto words = std::span(folder.words);
    for (WordId& id : words.first(folder.keywordsAt))
        id = ids[id & ~routingFlag] | (id & routingFlag);
    // The lexical list stays sorted by id.
    std::sort(words.begin(), words.begin() + folder.pathAt);
    // Each keyword: its word count, then its words.
    for (std::size_t at = folder.keywordsAt; at < words.size(); at += 1 + words[at]) {
        for (WordId& id : words.subspan(at + 1, words[at])) id = ids[id];
    }
}

bool FolderMemo::matches(const Folder& folder, const IndexedFolder& source) {
    std::size_t at = 0;
    for (const std::string* text :
         {&source.id, &source.name, &source.displayPath, &source.profile}) {
        if (!nextTextIs(folder.texts, at, *text)) return false;
    }
    for (const std::string& keyword : source.keywords) {
        if (!nextTextIs(folder.texts, at, keyword)) return false;
    }
    return at == folder.texts.size();
}

}  // namespace qv
