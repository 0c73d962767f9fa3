#pragma once
// What the user is told when their home keeps the application from starting, or from starting
// as it was: in words, naming the file or folder, with what is wrong and what to do about it.
// The texts are pure apart from `historyBlocked`, which looks at the history's file and folder;
// `tell` shows one. Main thread only.

#include <QMessageBox>
#include <QString>

#include <string>

#include "platform/PathAccess.h"
#include "storage/Database.h"

namespace qv::StartupProblems {

// What `blocker` means and what the user can do about it, in one or two sentences, ending with
// starting the application again; empty when it names nothing.
QString explanation(const PathAccess::Finding& blocker);

// The instance lock at `lockPath` could not be taken, because of `blocker`; when that names
// nothing, `failure` (the system's answer) is told.
QString lockBlocked(const QString& lockPath, const PathAccess::Finding& blocker,
                    const QString& failure);

// Another instance runs, but could not be asked to show its window.
QString unreached();

// The settings file at `settingsPath` can be neither read nor saved, because of `blocker`.
QString settingsBlocked(const QString& settingsPath, const PathAccess::Finding& blocker);

// The filing history at `databasePath` could not be opened, with `error`. Says why from what is
// in the way of the file (PathAccess::fileFor), else from SQLite's result: a full disk, a file
// that can only be read, a disk error, another program holding it.
QString historyBlocked(const std::string& databasePath, const DBError& error);

// Logs `text` under the application's category and shows it in a dialog of `icon` as plain
// text, returning once the user closed it.
void tell(const QString& text, QMessageBox::Icon icon = QMessageBox::Critical);

}  // namespace qv::StartupProblems
