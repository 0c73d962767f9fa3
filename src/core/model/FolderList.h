#pragma once
// A read-only sequence of indexed folders that owns none of them: a view of a vector of
// folders, of shared folders or of pointers to folders. The application's index shares each
// folder between its snapshots, its alphabetical order and the ranker's candidates; rankings and
// searches take this view, so that they run over any of these without copying a folder. Cheap
// to copy; valid only while the vector it views lives and is not changed (a braced list is the
// exception: the list holds a copy of it).
// Plain value; as thread-safe as the vector it views.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "model/IndexedFolder.h"

namespace qv {

// A folder shared by every list that holds it; never changed once shared.
using SharedFolder = std::shared_ptr<const IndexedFolder>;
using SharedFolders = std::vector<SharedFolder>;

class FolderList {
public:
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = IndexedFolder;
        using difference_type = std::ptrdiff_t;
        using pointer = const IndexedFolder*;
        using reference = const IndexedFolder&;

        Iterator() = default;
        Iterator(const FolderList& list, std::size_t at)
            : values_(list.values_), shared_(list.shared_), pointers_(list.pointers_), at_(at) {}

        reference operator*() const { return FolderList::at(values_, shared_, pointers_, at_); }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iterator& operator++() { return *this += 1; }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        Iterator& operator--() { return *this -= 1; }
        Iterator operator--(int) {
            Iterator before = *this;
            --*this;
            return before;
        }
        Iterator& operator+=(difference_type n) {
            at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

    private:
        const IndexedFolder* values_ = nullptr;
        const SharedFolder* shared_ = nullptr;
        const IndexedFolder* const* pointers_ = nullptr;
        std::size_t at_ = 0;
    };

    FolderList() = default;
    // Views the vector; implicit, so that a vector is passed where a list is asked for.
    FolderList(const std::vector<IndexedFolder>& folders)  // NOLINT(google-explicit-constructor)
        : values_(folders.data()), size_(folders.size()) {}
    FolderList(const SharedFolders& folders)  // NOLINT(google-explicit-constructor)
        : shared_(folders.data()), size_(folders.size()) {}
    FolderList(const std::vector<const IndexedFolder*>& folders)  // NOLINT
        : pointers_(folders.data()), size_(folders.size()) {}
    // Holds a copy of a braced list of folders (a few, as a test or a small caller gives them).
    FolderList(std::initializer_list<IndexedFolder> folders)  // NOLINT
        : owned_(std::make_shared<const std::vector<IndexedFolder>>(folders)),
          values_(owned_->data()),
          size_(owned_->size()) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const IndexedFolder& operator[](std::size_t index) const {
        return at(values_, shared_, pointers_, index);
    }
    const IndexedFolder& front() const { return (*this)[0]; }
    // Iterators view the vector, not this list: they stay valid when the list goes.
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size_}; }

private:
    static const IndexedFolder& at(const IndexedFolder* values, const SharedFolder* shared,
                                   const IndexedFolder* const* pointers, std::size_t index) {
        if (values != nullptr) return values[index];
        return shared != nullptr ? *shared[index] : *pointers[index];
    }

    std::shared_ptr<const std::vector<IndexedFolder>> owned_;  // a braced list's copy only
    const IndexedFolder* values_ = nullptr;
    const SharedFolder* shared_ = nullptr;
    const IndexedFolder* const* pointers_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace qv
