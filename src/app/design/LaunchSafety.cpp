// GLib uses `signals` as a name, which Qt defines as a keyword: GLib comes first.
#include <gio/gio.h>

#include "design/LaunchSafety.h"
#include <sys/stat.h>

#include <array>
#include <string>

#include "bridge/PathText.h"
#include "platform/FileHead.h"

namespace qv::LaunchSafety {
namespace {

// Runnable families; their sub-classes (every script language shared-mime-info knows is a
// sub-class of application/x-executable) are caught through g_content_type_is_a.
constexpr std::array runnableFamilies{
    "application/x-executable",    "application/x-sharedlib",      "application/x-pie-executable",
    "application/x-shellscript",   "application/x-desktop",        "application/vnd.appimage",
    "application/x-iso9660-appimage", "application/x-ms-dos-executable",
    "application/x-msdownload",    "application/x-msi",            "application/x-ms-shortcut",
    "application/x-java-archive",  "application/x-java-jnlp-file",
};

bool isRunnableContentType(const gchar* type) {
    if (!type) return false;
    for (const char* family : runnableFamilies) {
        if (g_content_type_is_mime_type(type, family)) return true;
    }
    return false;
}

// The type judged by the name alone and by the bytes alone, so a program named like a document
// is caught as well as a script without a telling extension.
bool contentTypeRuns(const std::string& path, const std::string& head) {
    g_autofree gchar* byName = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    if (isRunnableContentType(byName)) return true;
    if (head.empty()) return false;
    g_autofree gchar* byData = g_content_type_guess(
        nullptr, reinterpret_cast<const guchar*>(head.data()), head.size(), nullptr);
    return isRunnableContentType(byData);
}

}  // namespace

bool isRunnableType(const QString& mimeType) {
    const QByteArray name = mimeType.toUtf8();
    g_autofree gchar* type = g_content_type_from_mime_type(name.constData());
    return isRunnableContentType(type ? type : name.constData());
}

bool mayRunWhenOpened(const QString& path) {
    const std::string native = toPath(path);
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return true;
    return contentTypeRuns(native, FileHead::read(native, 4096).value_or(std::string()));
}

}  // namespace qv::LaunchSafety
