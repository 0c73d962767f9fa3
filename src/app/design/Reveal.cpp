/*
 * Decides what a request on a path leads to and leaves the doing to the RevealDesktop it owns.
 * `open`, `file` and `folder` drop an empty path, check the disk, and hand a path they cannot
 * serve to `missing`, which climbs to an existing ancestor. Copying a path skips the disk and goes
 * straight to the clipboard.
 */
#include "design/Reveal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>

#include "bridge/PathText.h"
#include "design/LaunchSafety.h"
#include "support/Path.h"

namespace qv {
namespace {

// Something exists at `path`, links followed (a dangling link counts as missing).
bool exists(const QString& path) {
    // The error_code overload returns false instead of throwing when the status cannot be read, so
    // an item in a folder without search permission counts as missing too.
    std::error_code error;
    return std::filesystem::exists(toPath(path), error);
}

bool isFolder(const QString& path) {
    std::error_code error;
    return std::filesystem::is_directory(toPath(path), error);
}

QString parentOf(const QString& path) { return toQString(Path::parent(toPath(path))); }

}  // namespace

Reveal::Reveal(QObject* parent) : Reveal(makeFreedesktopRevealDesktop(), parent) {}

Reveal::Reveal(std::unique_ptr<RevealDesktop> desktop, QObject* parent)
    : QObject(parent), desktop_(std::move(desktop)) {}

Reveal::~Reveal() = default;

void Reveal::open(const QString& path) {
    if (path.isEmpty()) return;
    if (!exists(path)) {
        missing(path);
        return;
    }
    // Folders are sorted out first, so the launch check is asked only about existing items that
    // are not folders.
    if (isFolder(path)) {
        desktop_->showFolder(path);
    } else if (LaunchSafety::mayRunWhenOpened(path)) {
        desktop_->showItemInFolder(path);
    } else {
        desktop_->openWithDefaultApplication(path);
    }
}

void Reveal::file(const QString& path) {
    if (path.isEmpty()) return;
    if (exists(path)) {
        desktop_->showItemInFolder(path);
    } else {
        missing(path);
    }
}

void Reveal::missing(const QString& path) {
    for (QString folder = parentOf(path);; folder = parentOf(folder)) {
        // This test ends the walk and must precede `exists`, which would accept the root. With
        // /data/old/a.txt and only /data left, the walk tries /data/old and shows /data; with
        // /data gone too, it reaches "/" and beeps.
        if (folder.size() <= 1) {
            desktop_->beep();
            return;
        }
        if (exists(folder)) {
            desktop_->showFolder(folder);
            return;
        }
    }
}

void Reveal::folder(const QString& path) {
    if (path.isEmpty()) return;
    if (isFolder(path)) {
        desktop_->showFolder(path);
    } else {
        missing(path);
    }
}

void Reveal::copyPath(const QString& path) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(path);
    }
}

}  // namespace qv
