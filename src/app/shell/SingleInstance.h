#pragma once
// One running instance per home. The first launch holds a lock on a file beside the filing
// history, which is what two instances must not share, and listens on a local socket in a folder
// private to the user; a later launch finds the lock held, asks the running instance to show its
// window and ends. The lock is the system's own lock on an open file, so it ends with the process
// that held it: a lock file left by a process that died, or one that is empty, is taken over at
// once. The lock's place depends on the data folder only, never on the session's variables, so
// launches from a desktop and from a terminal meet at the same lock.
//
// A launch that cannot take the lock (the data folder belongs to another user or cannot be
// written, something else is in the lock file's place) does not run: it would not know whether
// another instance runs, whose work under way its start-up would clean up. It is told what is in
// the way (`blocker`).
//
// Nothing another user made is trusted: a lock file that is not the user's is replaced, the
// socket's folder must be the user's own and closed to everyone else, and a running instance is
// asked only through a socket the user owns whose listener runs as the user.
//
// Main thread only.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "platform/PathAccess.h"

namespace qv {

class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // `lockPath`: the file whose lock makes a process the one instance. `socketPath`: where the
    // one instance listens for later launches; empty when there is no private folder for it
    // (the lock still holds, but a later launch cannot reach the running one).
    SingleInstance(QString lockPath, QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "instance.lock" in "Quorvantel" of the user's data folder, beside the filing history.
    static QString defaultLockPath();

    // "quorvantel.socket" in $XDG_RUNTIME_DIR when that is a private folder (`privateFolder`);
    // else in "Quorvantel/instance" below the user's cache folder, made private when missing;
    // empty when neither is private.
    static QString defaultSocketPath();

    // `path` when a folder is there that this user owns and nobody else may enter (no access for
    // group or others), not a link; with `create`, a missing one is made so (its parents as
    // needed). None otherwise: a folder of another user, or one open to others, is never used.
    static std::optional<QString> privateFolder(const QString& path, bool create);

    enum class Claim {
        first,      // this process is the one instance; it listens for later launches
        shown,      // another instance runs and was asked to show its window
        unreached,  // another instance runs but could not be asked (no socket to reach it by)
        blocked,    // the lock could not be taken: see `blocker`
    };
    // Takes the lock (making the lock's folder when missing), or finds whom it belongs to.
    Claim claim();

    // After `claim` answered `blocked`: what keeps the user from the lock file; `none` when
    // nothing could be named, and then `failure` says what the system answered.
    const PathAccess::Finding& blocker() const { return blocker_; }
    const QString& failure() const { return failure_; }
    const QString& lockPath() const { return lockPath_; }

signals:
    // A later launch asked for the window.
    void showRequested();

private:
    bool askRunningInstance();
    void listen();

    QString lockPath_;
    QString socketPath_;
    int lock_ = -1;  // the open lock file while this process holds the lock
    std::unique_ptr<QLocalServer> server_;
    PathAccess::Finding blocker_;
    QString failure_;
};

}  // namespace qv
