#pragma once
// Whether opening a file with its default application could run code. Opening is a reading
// action for the user; a program, a script, an AppImage or a desktop entry opened that way may
// run instead of being shown, so such files are revealed in the file manager and never opened.
//
// Thread rules: any thread; reads the file's mode and its first bytes.

#include <QString>

namespace qv::LaunchSafety {

// True when the item at `path` (links followed) is a regular file that has any execute bit set,
// or whose content type, judged by its name or by its first bytes, is a kind that runs: a
// native or Windows program, a shared library, a script, an AppImage, a Java archive or a desktop
// entry. False for folders, missing paths and every other file.
bool mayRunWhenOpened(const QString& path);

// The same judgement for a content type alone (a MIME type such as "application/x-shellscript").
bool isRunnableType(const QString& mimeType);

}  // namespace qv::LaunchSafety
