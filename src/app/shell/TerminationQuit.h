#pragma once

// Ends the application the way the tray's Quit does when the system asks it to end: a logout or
// `kill` (SIGTERM), or Ctrl+C in the terminal it was started from (SIGINT). The event loop
// returns, so everything a quit writes (the preferences, the services' last work) is written,
// where the default action of those signals would end the process on the spot.
//
// Thread rules: made on the main thread, once per process, after the application object; the
// signal handler only writes a byte to a pipe, and the quit runs on the main thread.

#include <QObject>

class QSocketNotifier;

namespace qv {

class TerminationQuit final : public QObject {
    Q_OBJECT

public:
    // Takes SIGTERM and SIGINT for this process until it goes; then their default action returns.
    explicit TerminationQuit(QObject* parent = nullptr);
    ~TerminationQuit() override;
    TerminationQuit(const TerminationQuit&) = delete;
    TerminationQuit& operator=(const TerminationQuit&) = delete;

private:
    void received();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qv
