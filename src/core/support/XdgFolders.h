#pragma once
// The user's base folders as the freedesktop.org base directory rules place them. A variable
// that is unset, empty or not an absolute path is ignored and its default under the home folder
// (Path::homeDirectory) takes its place. Nothing here touches the file system; safe from any
// thread that does not change the environment at the same time.

#include <string>
#include <vector>

namespace qv::XdgFolders {

// $XDG_DATA_HOME, else home + "/.local/share".
std::string dataHome();

// $XDG_CONFIG_HOME, else home + "/.config".
std::string configHome();

// The absolute folders of $XDG_DATA_DIRS in order (relative entries dropped), read from
// "/usr/local/share:/usr/share" when the variable is unset or empty.
std::vector<std::string> dataDirs();

}  // namespace qv::XdgFolders
