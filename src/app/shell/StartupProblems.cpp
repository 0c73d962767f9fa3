/*
 * Turns a failed start into sentences the user can act on, then logs and shows them. `explanation`
 * puts a finding about a path into words, and the lock, settings and history texts put their own
 * opening before it. The lock and history texts fall back on the system's or SQLite's answer when
 * the finding names nothing. The functions share no mutable state; the caller passes the finished
 * text to `tell`, which blocks until the dialog is closed.
 */
#include "shell/StartupProblems.h"

#include <QFileInfo>

#include "services/AppLog.h"
#include "support/Path.h"

namespace qv::StartupProblems {
namespace {

constexpr QLatin1String startAgain("then start Wendix again.");

QString fromPath(const std::string& path) {
    return QString::fromStdString(path);
}

// `path` as one word for a shell: in single quotes, a quote inside closed, escaped and reopened.
QString shellWord(const QString& path) {
    QString inside = path;
    // Escaping comes before the outer quotes are added, or those would be escaped too. For example
    // it's becomes 'it'\''s', which a shell reads back as the one word it's.
    inside.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inside + QLatin1Char('\'');
}

// Works on the text of the path without looking at the disk: “/a/b/lock” gives “/a/b”, and a bare
// file name gives “.”.
QString folderOf(const QString& path) {
    return QFileInfo(path).path();
}

}  // namespace

QString explanation(const PathAccess::Finding& blocker) {
    const QString at = fromPath(blocker.at);
    switch (blocker.blocker) {
        case PathAccess::Blocker::none:
            return {};
        case PathAccess::Blocker::notAFolder:
            // The two-argument `arg` fills both places in one pass, so a “%2” inside the path is
            // left as it is; chained calls would replace it.
            return QStringLiteral("“%1” is in the way: Wendix needs a folder there, and this is a "
                                  "file or another item. Move or rename it, %2")
                .arg(at, startAgain);
        case PathAccess::Blocker::notAFile:
            return QStringLiteral("“%1” is in the way: Wendix keeps a file of that name there, and "
                                  "this is a folder or another item. Move or rename it, %2")
                .arg(at, startAgain);
        case PathAccess::Blocker::othersItem:
            // Only what lies in the user's own home is theirs to take back.
            if (Path::isInside(blocker.at, Path::homeDirectory())) {
                // The path goes in twice: as it reads for the sentence (%1), and quoted by
                // `shellWord` for the command (%3), so that spaces or quotes in it survive
                // pasting.
                return QStringLiteral(
                           "“%1” belongs to the user %2 (perhaps Wendix once ran with sudo), so "
                           "you may not change it. Make it yours again, for example in a "
                           "terminal with: sudo chown -R \"$USER\": %3 — %4")
                    .arg(at, QString::fromStdString(blocker.owner), shellWord(at), startAgain);
            }
            return QStringLiteral("“%1” belongs to the user %2, and you may not change it. Ask "
                                  "its owner or your administrator to let you use it, %3")
                .arg(at, QString::fromStdString(blocker.owner), startAgain);
        case PathAccess::Blocker::noPermission:
            // The capital X gives the execute bit to folders, and to files that already have one,
            // so a plain data file doesn't become executable.
            return QStringLiteral("You have no permission to use “%1”. Allow yourself in, for "
                                  "example in a terminal with: chmod u+rwX %2 — %3")
                .arg(at, shellWord(at), startAgain);
        case PathAccess::Blocker::readOnlyDisk:
            return QStringLiteral("The disk that holds “%1” can only be read. Make it writable, %2")
                .arg(at, startAgain);
        case PathAccess::Blocker::diskFull:
            return QStringLiteral("The disk that holds “%1” is full. Free some space on it, %2")
                .arg(at, startAgain);
    }
    return {};
}

QString lockBlocked(const QString& lockPath, const PathAccess::Finding& blocker,
                    const QString& failure) {
    const QString lead = QStringLiteral("Wendix can't start: it keeps a lock in “%1” so that it "
                                        "never runs twice at once, and it couldn't take it.")
                             .arg(folderOf(lockPath));
    const QString why = explanation(blocker);
    if (!why.isEmpty()) return lead + QLatin1Char(' ') + why;
    return lead + QStringLiteral(" The system said: %1. Check that folder, %2")
                      .arg(failure, startAgain);
}

QString unreached() {
    return QStringLiteral("Wendix is already running, but it couldn't be asked to show its "
                          "window. Open it from its icon in the panel, or quit it there and "
                          "start Wendix again.");
}

// Expects a blocker other than `none`: there is no fallback here, and the text would end after the
// folder. `main` checks this before the call.
QString settingsBlocked(const QString& settingsPath, const PathAccess::Finding& blocker) {
    return QStringLiteral("Wendix can't start: it can't read or save its settings in “%1”. %2")
        .arg(folderOf(settingsPath), explanation(blocker));
}

QString historyBlocked(const std::string& databasePath, const DBError& error) {
    const QString path = fromPath(databasePath);
    const QString lead =
        QStringLiteral("Wendix can't start: it can't open its filing history, “%1”.").arg(path);
    // Looks at the file and its folder now, after the open has failed. What it finds comes before
    // SQLite's cause, as it names the path that is in the way.
    const QString why =
        explanation(PathAccess::fileFor(databasePath, PathAccess::Use::readWrite));
    if (!why.isEmpty()) return lead + QLatin1Char(' ') + why;
    const QString said = QString::fromStdString(error.message());
    switch (error.cause()) {
        case DBError::Cause::full:
            return lead + QStringLiteral(" There's no room left for it on its disk. Free some "
                                         "space there, %1")
                              .arg(startAgain);
        case DBError::Cause::readOnly:
            return lead + QStringLiteral(" It can only be read. Make it and its folder "
                                         "writable, %1")
                              .arg(startAgain);
        case DBError::Cause::diskError:
            return lead + QStringLiteral(" The disk that holds it reported an error (%1). Check "
                                         "that disk and the space left on it, %2")
                              .arg(said, startAgain);
        case DBError::Cause::busy:
            return lead + QStringLiteral(" Another program is using it (%1). Quit that "
                                         "program, %2")
                              .arg(said, startAgain);
        // Neither cause has advice of its own, so both leave the switch for the general sentence,
        // which quotes SQLite's message.
        case DBError::Cause::damaged:
        case DBError::Cause::other:
            break;
    }
    return lead + QStringLiteral(" SQLite said: %1. Check the file and its folder, %2")
                      .arg(said, startAgain);
}

void tell(const QString& text, QMessageBox::Icon icon) {
    if (icon == QMessageBox::Critical) {
        // The text goes in as an argument, not as the format, so a percent sign in a path is
        // printed as it is.
        qCCritical(appLog, "%s", qUtf8Printable(text));
    } else {
        qCWarning(appLog, "%s", qUtf8Printable(text));
    }
    QMessageBox box(icon, QStringLiteral("Wendix"), text, QMessageBox::Ok);
    // Without this Qt guesses the format, and a file name that holds tags could be shown as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace qv::StartupProblems
