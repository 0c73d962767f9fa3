#pragma once
// The desktop facilities that revealing and opening paths use, behind one small interface so the
// rules above them can be checked without a desktop. Every call is fire-and-forget: results are
// not examined, as nothing is reported to the user apart from the beep.
//
// Thread rules: main thread.

#include <QString>
#include <memory>

namespace qv {

class RevealDesktop {
public:
    virtual ~RevealDesktop() = default;
    // Opens the item at `path` with the desktop's default application for its type.
    virtual void openWithDefaultApplication(const QString& path) = 0;
    // Shows a file-manager window with the item at `path` selected.
    virtual void showItemInFolder(const QString& path) = 0;
    // Shows a file-manager window on the folder `folder`, listing its contents.
    virtual void showFolder(const QString& folder) = 0;
    // The desktop's alert sound.
    virtual void beep() = 0;
};

// The real facilities: the file manager through org.freedesktop.FileManager1 on the session bus
// (falling back to opening the folder when no file manager answers), default applications
// through the desktop's opener, the beep through the windowing system.
std::unique_ptr<RevealDesktop> makeFreedesktopRevealDesktop();

}  // namespace qv
