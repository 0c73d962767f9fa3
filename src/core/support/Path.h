#pragma once
// Path-string helpers with the platform's rules for file paths. They work on the text only and
// never touch the file system (except `homeDirectory`). File names are raw bytes on Linux, so
// nothing here normalises or re-encodes a path.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::Path {

// The last component; a trailing "/" is ignored. "/a/b/" -> "b", "/" -> "/", "" -> "".
std::string lastComponent(std::string_view path);

// The path with its last component removed; a trailing "/" is ignored. "/a/b" -> "/a",
// "/a" -> "/", "/" -> "/", "a" -> "" (a relative single component has no parent text).
std::string parent(std::string_view path);

// The extension of the last component: the text after its last dot. Empty when there is no dot,
// when the dot ends the name, or when the only dot starts it (a hidden name such as ".profile").
std::string extension(std::string_view path);

// The path without the extension of its last component (and its dot); unchanged when
// `extension` is empty.
std::string removingExtension(std::string_view path);

// The most bytes a name in a folder may have (NAME_MAX on Linux).
inline constexpr std::size_t maxNameBytes = 255;

// `name` when it fits in `maxNameBytes`; else `name` with its stem cut short at a character
// boundary (a UTF-8 sequence is never split) so that it fits, where with `keepExtension` the stem
// is the name without its last extension, which stays whole, otherwise the whole name. An
// extension too long to leave room for a stem is cut with the rest.
std::string fitted(std::string_view name, bool keepExtension);

// The name a search for a free name tries at `counter` (2, 3, ...): "stem <counter>.ext", where
// with `keepExtension` the stem is the name without its last extension, otherwise the whole name
// (and no extension). "Invoice.pdf", 2 -> "Invoice 2.pdf"; "Photos", 3, false -> "Photos 3".
// The stem is cut short as by `fitted` so that the whole name fits in `maxNameBytes`.
std::string numbered(std::string_view name, long long counter, bool keepExtension);

// The path without its trailing "/" characters, though "/" itself stays: "/a/b//" -> "/a/b".
// A view into `path`.
std::string_view withoutTrailingSlashes(std::string_view path);

// `directory` joined with `name` by exactly one "/".
std::string appending(std::string_view directory, std::string_view name);

// The path with "." and ".." segments resolved, repeated slashes collapsed and a trailing "/"
// removed; a leading "~" is expanded to the home folder. Links are not resolved.
std::string standardized(std::string_view path);

// True when `path` equals `ancestor` or lies below it (`ancestor` followed by "/").
bool isInside(std::string_view path, std::string_view ancestor);

// $HOME, else the password database's home folder, else "/".
std::string homeDirectory();

}  // namespace qv::Path
