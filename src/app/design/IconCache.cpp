// GLib uses `signals` as a name, which Qt defines as a keyword: GLib comes first.
#include <gio/gio.h>

#include "design/IconCache.h"

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <filesystem>
#include <mutex>

#include "bridge/PathText.h"
#include "support/Path.h"

namespace qv::IconCache {
namespace {

// Guards both maps. It is held for a look-up or an insertion but not during the slow GIO and MIME
// queries, so two threads may work out the same entry; the later insertion then replaces the
// earlier.
std::mutex cacheMutex;
QHash<QString, QString>& folders() {
    static QHash<QString, QString> cache;
    return cache;
}
QHash<QString, QString>& types() {
    static QHash<QString, QString> cache;
    return cache;
}

// The first of `names` the theme has; empty when none.
QString firstThemeIcon(const QStringList& names) {
    // Order is preference: an earlier name wins over a later one the theme also has.
    for (const QString& name : names) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name)) return name;
    }
    return {};
}

QString iconOfMimeType(const QMimeType& type) {
    // The default type is what the database answers when it recognises nothing; treating it as no
    // icon lets `typeIcon` go on to look at the file itself.
    if (!type.isValid() || type.isDefault()) return {};
    return firstThemeIcon({type.iconName(), type.genericIconName()});
}

// Something exists at `path`, links followed.
bool exists(const QString& path) {
    // The overload with an error code does not throw; a failed check, such as a denied directory,
    // counts as not existing.
    std::error_code error;
    return std::filesystem::exists(toPath(path), error);
}

// The icon GIO gives the object at `path`: it knows the desktop's special folders and mounts.
QString gioIcon(const QString& path) {
    const std::string native = toPath(path);
    g_autoptr(GFile) file = g_file_new_for_path(native.c_str());
    g_autoptr(GFileInfo) info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON,
                                                  G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (!info) return {};
    // The icon belongs to `info`, so it is not released here and must not be used after `info` is
    // freed.
    GIcon* icon = g_file_info_get_icon(info);
    // Other kinds of GIO icon, such as one loaded from a file, carry no theme name to return.
    if (!icon || !G_IS_THEMED_ICON(icon)) return {};
    QStringList names;
    for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name;
         ++name) {
        names.append(QString::fromUtf8(*name));
    }
    return firstThemeIcon(names);
}

QString iconOfExistingItem(const QString& path) {
    QString name = gioIcon(path);
    // The fallback serves when GIO gives no themed icon or the theme has none of its names.
    if (name.isEmpty()) name = iconOfMimeType(QMimeDatabase().mimeTypeForFile(path));
    return name;
}

}  // namespace

QString folderIcon(const QString& path) {
    if (path.isEmpty() || !exists(path)) return {};
    {
        // The result is copied out before the lock is released, so a later insertion cannot
        // disturb it.
        const std::lock_guard lock(cacheMutex);
        if (const auto found = folders().constFind(path); found != folders().cend()) {
            return *found;
        }
    }
    const QString name = iconOfExistingItem(path);
    // A miss is not stored, so the next call asks again.
    if (name.isEmpty()) return {};
    const std::lock_guard lock(cacheMutex);
    folders().insert(path, name);
    return name;
}

QString typeIcon(const QString& path) {
    if (path.isEmpty()) return {};
    const QString extension =
        toQString(Path::extension(toPath(path))).toLower();
    if (!extension.isEmpty()) {
        {
            const std::lock_guard lock(cacheMutex);
            if (const auto found = types().constFind(extension); found != types().cend()) {
                return *found;
            }
        }
        // Matching by extension reads no file, so the answer depends on the extension alone and
        // can be shared by all files that have it. For "pdf" the database is asked about
        // "name.pdf".
        const QString name = iconOfMimeType(QMimeDatabase().mimeTypeForFile(
            QStringLiteral("name.") + extension, QMimeDatabase::MatchExtension));
        if (!name.isEmpty()) {
            const std::lock_guard lock(cacheMutex);
            types().insert(extension, name);
            return name;
        }
    }
    // Reached without an extension, or with one that gave no icon. The answer belongs to this one
    // file, so storing it under the extension would mislead later calls.
    return exists(path) ? iconOfExistingItem(path) : QString();
}

int cachedFolderCount() {
    const std::lock_guard lock(cacheMutex);
    return static_cast<int>(folders().size());
}

int cachedTypeCount() {
    const std::lock_guard lock(cacheMutex);
    return static_cast<int>(types().size());
}

}  // namespace qv::IconCache
