#pragma once
// The graphics driver's shader cache. Mesa (the driver of most Linux desktops, and of virtual
// displays) keeps compiled shaders in a folder of the user's cache and maps its index file into
// memory; on a disk without room, touching that mapping ends the process (SIGBUS), at every
// start. So the cache's folder is looked at before the first window: when it cannot be written,
// or has little room left, the cache is turned off for this run (the few shaders of the windows
// are compiled anew at each start instead) and the log says why.
//
// Qt's graphical effects keep shaders they bake in the application's cache too, and take a
// baked file as it is: one cut short by a write on a full disk keeps its effect from drawing at
// every later start, so such files are dropped at start and baked anew.
//
// Main thread, before the application object exists (`turnOffWhereItCannotBeKept`: the driver
// reads its settings when it loads), and after it (`dropBrokenBakedShaders`).

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace qv::ShaderCache {

// Less room than this left for the cache turns it off.
inline constexpr std::uint64_t leastRoom = std::uint64_t{64} << 20;

// The folder Mesa keeps its cache below, found in Mesa's own order: $MESA_SHADER_CACHE_DIR, the
// older $MESA_GLSL_CACHE_DIR, $XDG_CACHE_HOME, else ".cache" in the home folder the password
// database gives (not $HOME).
std::string folder();

// Why a cache below `folder` cannot be kept safely, for the log; none when it can.
std::optional<std::string> whyOff(const std::string& folder);

// Turns the cache off (MESA_SHADER_CACHE_DISABLE=true) when `whyOff(folder())` gives a reason,
// and logs it; leaves it as it is when the environment already says whether it is off.
void turnOffWhereItCannotBeKept();

// Removes each shader that Qt's graphical effects baked below `cacheFolder` (the application's
// cache folder) and that cannot be read back whole: an empty file, or one whose compressed
// contents are cut or damaged. Leaves every other file alone; a file that cannot be read or
// removed is left as it is. Returns how many were removed.
int dropBrokenBakedShaders(const QString& cacheFolder);

}  // namespace qv::ShaderCache
