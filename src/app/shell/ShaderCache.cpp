/*
 * Two separate start-up checks on shader caches. The first finds the driver's cache folder, asks
 * `whyOff` for an obstacle and, if there is one, disables the cache through the environment. The
 * second test-reads the baked shader files and deletes those that do not uncompress.
 */
#include "shell/ShaderCache.h"

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtGlobal>

#include "platform/PathAccess.h"
#include "platform/UserAccounts.h"
#include "services/AppLog.h"

namespace qv::ShaderCache {
namespace {

// The variable's value when it is set and not empty.
std::optional<std::string> variable(const char* name) {
    const QByteArray value = qgetenv(name);
    // A variable set to nothing counts as unset, so `folder` goes on to the next name.
    if (value.isEmpty()) return std::nullopt;
    return value.toStdString();
}

}  // namespace

std::string folder() {
    for (const char* name : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME"}) {
        if (std::optional<std::string> value = variable(name)) return *value;
    }
    const std::optional<UserAccount> account = userAccount(::getuid());
    // A user ID without an account leaves the home part empty, which gives "/.cache".
    return (account ? account->home : std::string()) + "/.cache";
}

std::optional<std::string> whyOff(const std::string& folder) {
    const PathAccess::Finding found = PathAccess::folderForFiles(folder);
    switch (found.blocker) {
        case PathAccess::Blocker::none:
            break;
        case PathAccess::Blocker::notAFolder:
        case PathAccess::Blocker::notAFile:
            return found.at + " is no folder";
        case PathAccess::Blocker::othersItem:
            return found.at + " belongs to the user " + found.owner;
        case PathAccess::Blocker::noPermission:
            return found.at + " may not be written";
        case PathAccess::Blocker::readOnlyDisk:
            return found.at + " is on a read-only disk";
        case PathAccess::Blocker::diskFull:
            return "the disk holding " + found.at + " is full";
    }
    // A writable folder can still be on a nearly full disk. When the free space cannot be told,
    // the cache stays on. With 10 MiB free, 10485760 bytes are below the 67108864 of `leastRoom`,
    // and the reason says 10240 KiB; exactly `leastRoom` is enough.
    const std::optional<std::uint64_t> room = PathAccess::availableBytes(folder);
    if (room && *room < leastRoom) {
        return "the disk holding " + folder + " has only " + std::to_string(*room >> 10) +
               " KiB left";
    }
    return std::nullopt;
}

void turnOffWhereItCannotBeKept() {
    // Only the presence of either variable counts, not its value: even "false" leaves the
    // environment's choice untouched.
    if (qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE") ||
        qEnvironmentVariableIsSet("MESA_GLSL_CACHE_DISABLE")) {
        return;
    }
    const std::string cache = folder();
    if (const std::optional<std::string> reason = whyOff(cache)) {
        // This changes the process's own environment, so it must come before the driver reads it;
        // programs started later with that environment inherit it too.
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
        qCWarning(appLog, "The graphics driver's shader cache in %s is off for this run: %s.",
                  cache.c_str(), reason->c_str());
    }
}

int dropBrokenBakedShaders(const QString& cacheFolder) {
    int removed = 0;
    const QStringList bakers = QDir(cacheFolder)
                                   .entryList({QStringLiteral("_qt_QGfxShaderBuilder_*")},
                                              QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& baker : bakers) {
        // `entryList` gives bare names, hence the joined path. Only files directly in each
        // matching folder are looked at, not those in deeper ones.
        QDirIterator shaders(cacheFolder + QLatin1Char('/') + baker, {QStringLiteral("*.qsb")},
                             QDir::Files);
        while (shaders.hasNext()) {
            QFile shader(shaders.next());
            if (!shader.open(QIODevice::ReadOnly)) continue;
            // A baked shader is stored compressed with its length ahead (qCompress).
            const QByteArray stored = shader.readAll();
            shader.close();
            // `qUncompress` answers damaged or cut data with an empty array, as it does for an
            // empty file. A 300-byte shader cut to 200 bytes ends in mid-stream, comes back empty
            // and goes on to removal.
            if (!qUncompress(stored).isEmpty()) continue;
            if (shader.remove()) {
                ++removed;
                qCInfo(appLog, "Dropped the damaged baked shader %s.",
                       qUtf8Printable(shader.fileName()));
            }
        }
    }
    return removed;
}

}  // namespace qv::ShaderCache
