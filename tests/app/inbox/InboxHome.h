#pragma once
// The Inbox's view models over a started controller whose Documents place holds a few folders
// (see FilingHome), with the locale fixed so that sizes and counts read the same everywhere.

#include <QLocale>

#include "FilingHome.h"
#include "bridge/PathText.h"
#include "models/InboxScreenModel.h"

namespace qv::TestSupport {

class InboxHome : public FilingHome {
protected:
    InboxHome() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~InboxHome() override { QLocale::setDefault(QLocale::c()); }

    void SetUp() override {
        startWith({"Taxes", "Receipts", "Clients/Acme", "Clients/Acme Old", "100% Organic"});
        h.serve(screen);
    }

    FolderPaletteModel& palette() { return *screen.palette(); }

    // Files one document into `relative`, so that the next document's first row is that folder,
    // last used just now (which alone does not make it sure).
    void fileOneInto(const std::string& relative) {
        arrive("earlier.txt", "earlier");
        h.filing().fileCurrent(folder(relative));
        ASSERT_TRUE(h.settle());
    }

    // The folders of the palette's rows, by their paths below Documents ("" for Documents).
    std::vector<std::string> rowFolders() {
        std::vector<std::string> names;
        for (const FolderPaletteModel::Row& row : palette().rows()) {
            const std::string& path = row.item.folder.path;
            names.push_back(path == documents ? "" : path.substr(documents.size() + 1));
        }
        return names;
    }

    InboxScreenModel screen;
};

}  // namespace qv::TestSupport
