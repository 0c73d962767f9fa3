#pragma once
// The user's base folders as the freedesktop.org base directory rules place them, and the user's
// own folders (downloads, documents, desktop, pictures) as the desktop names them. A base-folder
// variable that is unset, empty or not an absolute path is ignored and its default under the home
// folder (Path::homeDirectory) takes its place. Nothing here changes the file system; safe from any
// thread that does not change the environment at the same time.

#include <string>
#include <string_view>
#include <vector>

namespace qv::XdgFolders {

// $XDG_DATA_HOME, else home + "/.local/share".
std::string dataHome();

// $XDG_CONFIG_HOME, else home + "/.config".
std::string configHome();

// $XDG_CACHE_HOME, else home + "/.cache".
std::string cacheHome();

// The absolute folders of $XDG_DATA_DIRS in order (relative entries dropped), read from
// "/usr/local/share:/usr/share" when the variable is unset or empty.
std::vector<std::string> dataDirs();

// The user's own folders that the desktop names, in another language too ("~/Téléchargements").
enum class UserFolder { downloads, documents, desktop, pictures };

// The folder the desktop names for `which`: the value of XDG_DOWNLOAD_DIR, XDG_DOCUMENTS_DIR,
// XDG_DESKTOP_DIR or XDG_PICTURES_DIR in `configHome()` + "/user-dirs.dirs", read afresh on every
// call, else home + "/Downloads", "/Documents", "/Desktop" or "/Pictures". This is the one answer
// for these folders everywhere; never spell them out.
std::string userFolder(UserFolder which);

// The folder a user-dirs.dirs text names for `which`, with "$HOME" standing for `home`; empty when
// the text names none. The file is written as shell assignments: a line is
// `XDG_<NAME>_DIR="$HOME/<path>"` or `XDG_<NAME>_DIR="/<path>"`, where a backslash keeps the next
// of `"`, `\`, `$` and `` ` `` literal as the shell's double quotes do, and lines starting with
// "#" are comments. A value neither below "$HOME" nor absolute names nothing; the last line for a
// name wins; trailing slashes are dropped.
std::string userFolderNamedIn(std::string_view userDirsText, UserFolder which,
                              std::string_view home);

}  // namespace qv::XdgFolders
