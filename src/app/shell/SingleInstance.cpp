#include "shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "services/AppLog.h"
#include "support/ProductNames.h"
#include "support/XdgFolders.h"

namespace qv {
namespace {

constexpr char showRequest[] = "show\n";
constexpr char socketName[] = "quorvantel.socket";
// How long a later launch keeps trying while the first one is still starting to listen.
constexpr int connectAttemptsMs = 3000;

enum class Lock { taken, held, failed };

QString onDiskName() {
    return QString::fromUtf8(ProductNames::onDisk.data(),
                             static_cast<qsizetype>(ProductNames::onDisk.size()));
}

// True when the item at `path` itself is of `type` (S_IFDIR, ...) and belongs to this user.
bool ownedAs(const QByteArray& path, mode_t type) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && (info.st_mode & S_IFMT) == type &&
           info.st_uid == ::geteuid();
}

// True when the process at the other end of the connected socket `descriptor` runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) ==
               0 &&
           peer.uid == ::geteuid();
}

}  // namespace

SingleInstance::SingleInstance(QString lockPath, QString socketPath, QObject* parent)
    : QObject(parent), lockPath_(std::move(lockPath)), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    server_.reset();
    if (lock_ >= 0) ::close(lock_);  // the lock ends with it
}

std::optional<QString> SingleInstance::privateFolder(const QString& path, bool create) {
    if (!QDir::isAbsolutePath(path)) return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    if (create) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(native.toStdString()).parent_path(),
                                            ignored);
        // Made here, so closed to others whatever the umask left; one found is only looked at.
        if (::mkdir(native.constData(), 0700) == 0) ::chmod(native.constData(), 0700);
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return std::nullopt;
    }
    return path;
}

QString SingleInstance::defaultLockPath() {
    return QFile::decodeName(QByteArray::fromStdString(XdgFolders::dataHome())) +
           QLatin1Char('/') + onDiskName() + QStringLiteral("/instance.lock");
}

QString SingleInstance::defaultSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (const std::optional<QString> folder = privateFolder(runtime, false))
        return *folder + QLatin1Char('/') + QLatin1String(socketName);
    // Never the shared temporary folder, where another user could take the names first.
    const QString own = QFile::decodeName(QByteArray::fromStdString(XdgFolders::cacheHome())) +
                        QLatin1Char('/') + onDiskName() + QStringLiteral("/instance");
    if (const std::optional<QString> folder = privateFolder(own, true))
        return *folder + QLatin1Char('/') + QLatin1String(socketName);
    return {};
}

namespace {

// Locks the file at `path`, keeping it open in `held` while the lock lasts. The lock file is the
// user's own regular file: another user's file (left by a start with sudo) or a link in its
// place is removed and made again. On failure `errno` tells why.
Lock takeLockFile(const QByteArray& path, int& held) {
    // What kept the file from being opened, or else from being removed to make it again.
    int refusal = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int file = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0) refusal = errno;
        if (file >= 0 && ownedAs(path, S_IFREG)) {
            struct stat opened {};
            struct stat named {};
            // The file opened is the one looked at.
            if (::fstat(file, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
                opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
                if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
                    held = file;
                    return Lock::taken;
                }
                const int reason = errno;
                ::close(file);
                errno = reason;
                return reason == EWOULDBLOCK ? Lock::held : Lock::failed;
            }
        }
        if (file >= 0) ::close(file);
        if (::unlink(path.constData()) != 0 && errno != ENOENT) {
            if (refusal == 0) refusal = errno;
            break;
        }
    }
    errno = refusal != 0 ? refusal : EAGAIN;  // swapped again and again meanwhile
    return Lock::failed;
}

}  // namespace

SingleInstance::Claim SingleInstance::claim() {
    const QByteArray lock = QFile::encodeName(lockPath_);
    std::error_code ignored;
    std::filesystem::create_directories(
        std::filesystem::path(lock.toStdString()).parent_path(), ignored);
    switch (takeLockFile(lock, lock_)) {
        case Lock::held:
            return askRunningInstance() ? Claim::shown : Claim::unreached;
        case Lock::failed:
            failure_ = QString::fromLocal8Bit(std::strerror(errno));
            blocker_ = PathAccess::fileFor(lock.toStdString(), PathAccess::Use::readWrite);
            qCWarning(appLog, "The instance lock %s could not be taken: %s", lock.constData(),
                      qUtf8Printable(failure_));
            return Claim::blocked;
        case Lock::taken:
            break;
    }
    listen();
    return Claim::first;
}

void SingleInstance::listen() {
    if (socketPath_.isEmpty()) {
        qCWarning(appLog, "No private folder for the instance's socket: a later launch can't "
                          "bring this one's window up.");
        return;
    }
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (!peerIsThisUser(peer->socketDescriptor())) {
                peer->abort();
                continue;
            }
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith("show")) emit showRequested();
                peer->disconnectFromServer();
            });
        }
    });
    if (!server_->listen(socketPath_)) {
        qCWarning(appLog, "The instance's socket %s could not listen: %s",
                  qUtf8Printable(socketPath_), qUtf8Printable(server_->errorString()));
    }
}

bool SingleInstance::askRunningInstance() {
    if (socketPath_.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(socketPath_);
    const QDeadlineTimer deadline(connectAttemptsMs);
    while (!deadline.hasExpired()) {
        // Only the user's own instance is asked; the first one may still be starting to listen.
        QLocalSocket socket;
        if (ownedAs(native, S_IFSOCK)) {
            socket.connectToServer(socketPath_);
            if (socket.waitForConnected(500) && peerIsThisUser(socket.socketDescriptor())) {
                socket.write(showRequest);
                socket.waitForBytesWritten(500);
                socket.disconnectFromServer();
                return true;
            }
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace qv
