#pragma once
// One running instance per user. The first launch holds a lock on a file and listens on a local
// socket, both in a folder private to the user; a later launch finds the lock held, asks the
// running instance to show its window and ends. The lock is the system's own lock on an open
// file, so it ends with the process that held it: a lock file left by a process that died, or
// one that is empty, is taken over at once.
//
// Nothing another user made is trusted: the folder must be the user's own and closed to everyone
// else, a lock file that is not the user's is replaced, and a running instance is asked only
// through a socket the user owns whose listener runs as the user.
//
// Main thread only.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace qv {

class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // `socketPath`: where the running instance listens; the lock file is beside it. Empty: there
    // is no private folder to hold them, and every launch runs (see `claim`).
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "quorvantel.socket" in $XDG_RUNTIME_DIR when that is a private folder (`privateFolder`);
    // else in "Quorvantel/instance" below the user's cache folder, made private when missing;
    // empty when neither is private.
    static QString defaultSocketPath();

    // `path` when a folder is there that this user owns and nobody else may enter (no access for
    // group or others), not a link; with `create`, a missing one is made so (its parents as
    // needed). None otherwise: a folder of another user, or one open to others, is never used.
    static std::optional<QString> privateFolder(const QString& path, bool create);

    // True when this process is the one instance (it now listens for later launches), and when
    // there is no socket path; false when another instance runs, which was asked to show its
    // window.
    bool claim();

signals:
    // A later launch asked for the window.
    void showRequested();

private:
    bool askRunningInstance();

    QString socketPath_;
    int lock_ = -1;  // the open lock file while this process holds the lock
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace qv
