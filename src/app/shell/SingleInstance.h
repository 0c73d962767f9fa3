#pragma once
// One running instance per user. The first launch holds a lock file and listens on a local socket
// in the user's private runtime folder; a later launch finds the lock held, asks the running
// instance to show its window and ends. A lock left by a process that died is taken over.
//
// Main thread only.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace qv {

class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // `socketPath`: where the running instance listens; the lock file is beside it.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/quorvantel.socket; without that folder, a name with the user's id in the
    // temporary folder.
    static QString defaultSocketPath();

    // True when this process is the one instance (it now listens for later launches); false when
    // another instance runs, which was asked to show its window.
    bool claim();

signals:
    // A later launch asked for the window.
    void showRequested();

private:
    bool askRunningInstance();

    QString socketPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace qv
