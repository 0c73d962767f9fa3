#pragma once
// The real application as a separate process, started over the environment of this process
// (which points into the test's home) without a session bus or display, so nothing outside the
// home is touched; killed when the object goes away. Main thread only.

#include <QProcess>
#include <QString>

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/Settings.h"

namespace qv::TestSupport {

class ApplicationProcess {
public:
    struct Options {
        // Variables set (a value) or removed (none) over the environment described above.
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        // The user it runs as, with the group of the same number and no others, instead of this
        // process's; what it reaches of the home must be theirs.
        std::optional<uid_t> user;
    };

    explicit ApplicationProcess(const Options& options = {});
    ~ApplicationProcess();
    ApplicationProcess(const ApplicationProcess&) = delete;
    ApplicationProcess& operator=(const ApplicationProcess&) = delete;

    // Ends the process as a crash would: no quit, no clean-up.
    void killAbruptly();
    bool running() const { return process_.state() == QProcess::Running; }
    QProcess& process() { return process_; }
    // Everything it wrote to its standard error so far.
    const QString& errors();

private:
    QProcess process_;
    QString errors_;
};

// The settings file the application writes, read afresh at each call.
Settings applicationSettings();

// The application's start-up went through its last step (storing the index format), as its
// settings file, read afresh at each question, shows; false when that did not happen in time.
bool applicationStartedUp();

}  // namespace qv::TestSupport
