#pragma once
// Scrubbing of crash-report text. A report must say where the program failed and nothing about
// the person using it: the home folder, the login name and the paths of their files are taken
// out of exception messages and stack lines before they reach a crash file.
//
// Everything here works on caller-provided buffers and never allocates, locks or throws, so the
// crash handlers can use it with the process in any state, inside a signal handler included.
// Pure; safe from any thread.

#include <cstddef>
#include <string_view>

namespace qv::CrashText {

// A fixed output buffer that drops what does not fit: the text is cut, never overrun.
class BoundedWriter {
public:
    BoundedWriter(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}

    void put(std::string_view text) noexcept;
    void put(char c) noexcept { put(std::string_view(&c, 1)); }
    // Drops what was put after the first `size` bytes.
    void cutTo(std::size_t size) noexcept {
        if (size < size_) size_ = size;
    }
    std::size_t size() const noexcept { return size_; }
    std::string_view text() const noexcept { return {data_, size_}; }

private:
    char* data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// What a path-like run of free text is replaced with.
inline constexpr std::string_view pathPlaceholder = "<path>";
// What a file name standing on its own is replaced with.
inline constexpr std::string_view namePlaceholder = "<name>";
// What quoted text is replaced with.
inline constexpr std::string_view textPlaceholder = "<text>";
// What the user's login name is replaced with.
inline constexpr std::string_view userPlaceholder = "<user>";

// In the functions below, `userName` is the login name to take out (nothing when empty): it is
// replaced by `userPlaceholder` where it stands as a whole word, in any ASCII letter case.

// One stack line as the system's symbolising writer prints it,
// "/folder/module(symbol+0x1a)[0x7f00]", without its line break: the module keeps only its file
// name ("module(symbol+0x1a)[0x7f00]"), which takes the home folder with it. A line of another
// shape is scrubbed as free text.
void scrubStackLine(std::string_view line, std::string_view userName, BoundedWriter& out) noexcept;

// Free text such as an exception's message. Path-like text becomes `pathPlaceholder`:
// - a run in quotes or brackets that holds a "/" (the quotes or brackets stay);
// - anything else from a space-delimited word holding a "/" up to the end of the line, or to
//   the first ": " or "; " after it (file names hold spaces, so a path cannot be told to end at
//   one); punctuation that ends the run stays.
// The home folder is always path-like text. Messages quote what the user named, so any other
// run in quotes (" ' or `, opened at the start of a word and closed at the end of one on the same
// line) becomes `textPlaceholder`, the quotes staying. A word without "/" that ends in an
// extension (a dot, then two to ten ASCII letters and digits, a letter among them, after a
// non-empty stem) ends a file name, and punctuation ending it stays. File names hold spaces, so
// where such a name begins cannot be told: the name is taken to begin with the clause it ends,
// at the first word after the start of the line, a ": " or "; ", an opening bracket or quote,
// or a placeholder; from there to the name's end becomes one `namePlaceholder`.
void scrubFreeText(std::string_view text, std::string_view userName, BoundedWriter& out) noexcept;

}  // namespace qv::CrashText
