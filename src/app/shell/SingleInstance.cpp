#include "shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace qv {
namespace {

constexpr char showRequest[] = "show\n";
// How long a later launch keeps trying while the first one is still starting to listen.
constexpr int connectAttemptsMs = 3000;

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), lock_(socketPath_ + ".lock") {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return runtime + QStringLiteral("/quorvantel.socket");
    return QDir::tempPath() + QStringLiteral("/quorvantel-%1.socket").arg(::getuid());
}

bool SingleInstance::claim() {
    lock_.setStaleLockTime(0);  // a lock is stale only when its process is gone
    if (!lock_.tryLock(0)) {
        askRunningInstance();
        return false;
    }
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith("show")) emit showRequested();
                peer->disconnectFromServer();
            });
        }
    });
    server_->listen(socketPath_);
    return true;
}

bool SingleInstance::askRunningInstance() {
    const QDeadlineTimer deadline(connectAttemptsMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(500)) {
            socket.write(showRequest);
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace qv
