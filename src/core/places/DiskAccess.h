#pragma once
// Whether the application may read the user's own files, and the address that shows them.
//
// Linux has no per-application grant for reading the user's files: what matters is whether this
// process can list the home folder and the Downloads folder (the one the desktop names, whatever
// its language). The probe asks the system afresh on every call, so a change of permissions is
// seen at the next call. Safe from any thread; nothing here throws.

#include <string>

namespace qv::DiskAccess {

// True when both the home folder and the Downloads folder can be listed now. A missing folder
// counts like one that may not be listed. Cheap enough to poll once a second.
bool hasFullDiskAccess();

// The address the screens asking for access open: the home folder as a "file://" URL, its path
// percent-encoded. Made once, on first use, and kept for the life of the process.
const std::string& settingsURL();

}  // namespace qv::DiskAccess
