#pragma once
// The one implementation of opening, revealing and copying paths that every list uses. Paths are
// plain path strings. A path that no longer exists leads to the nearest existing folder above it.
// Opening never runs code: a file that could run when opened (see launchSafety) is revealed
// instead.
//
// Thread rules: main thread. Existence checks and the desktop calls are made synchronously.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "design/RevealDesktop.h"

namespace qv {

class Reveal final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Over the real desktop.
    explicit Reveal(QObject* parent = nullptr);
    Reveal(std::unique_ptr<RevealDesktop> desktop, QObject* parent = nullptr);
    ~Reveal() override;

    // Empty: nothing. A folder opens in the file manager; a file opens in its default
    // application unless it could run, when it is shown selected instead. Missing: `missing`.
    Q_INVOKABLE void open(const QString& path);
    // Empty: nothing. Shows the item selected in a file-manager window. Missing: `missing`.
    Q_INVOKABLE void file(const QString& path);
    // Walks up from the folder that holds `path` (never looking at `path` itself) to the first
    // folder that exists and shows it; beeps when the walk reaches a path of one character or
    // none, so the root is never shown.
    Q_INVOKABLE void missing(const QString& path);
    // The folder menu's first item: empty does nothing; an existing folder is shown with its
    // contents; a missing path or one that is not a folder goes to `missing`.
    Q_INVOKABLE void folder(const QString& path);
    // Replaces the clipboard's contents with `path` as plain text, also when it is empty.
    Q_INVOKABLE void copyPath(const QString& path);

private:
    std::unique_ptr<RevealDesktop> desktop_;
};

}  // namespace qv
