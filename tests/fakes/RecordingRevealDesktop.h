#pragma once
// A desktop for Reveal that records what it was asked, one line per call ("open <path>",
// "show <path>", "folder <path>", "beep"), instead of doing it.

#include <QString>

#include <vector>

#include "design/RevealDesktop.h"

namespace qv {

class RecordingRevealDesktop final : public RevealDesktop {
public:
    explicit RecordingRevealDesktop(std::vector<QString>& calls) : calls_(calls) {}
    void openWithDefaultApplication(const QString& path) override { calls_.push_back("open " + path); }
    void showItemInFolder(const QString& path) override { calls_.push_back("show " + path); }
    void showFolder(const QString& folder) override { calls_.push_back("folder " + folder); }
    void beep() override { calls_.push_back("beep"); }

private:
    std::vector<QString>& calls_;
};

}  // namespace qv
