#pragma once
// The theme icons of folders and of file types, looked up once and kept for the life of the
// process. Icons are kept by theme icon name, so the drawing can happen at any size.
//
// - Folder icons are keyed by the path unchanged. Existence is checked before the cache on every
//   call, so a drive that is gone loses its icon at once, and a path that does not exist is never
//   cached (a drive plugged in again gets its real icon at the next look-up).
// - Type icons are keyed by the lower-cased extension; a name without a known extension gets the
//   icon of the file itself when it exists (judged by its content, not cached).
//
// Thread rules: main thread, as theme icons are looked up through Qt's icon loader; the caches are
// guarded by one mutex all the same.

#include <QString>

namespace qv::IconCache {

// The theme icon name for the file-system object at `path`: a special icon for the folders the
// desktop names (home, Documents, Downloads, ...) and drives, else the folder or file icon of its
// type. Empty when nothing exists at `path`.
QString folderIcon(const QString& path);

// The theme icon name for the type of the file `path` names (it need not exist). Empty when the
// type cannot be told, or no icon of the theme shows it.
QString typeIcon(const QString& path);

// How many entries the two caches hold; for tests of the caching rules.
int cachedFolderCount();
int cachedTypeCount();

}  // namespace qv::IconCache
