#include "shell/TerminationQuit.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <csignal>

namespace qv {
namespace {

constexpr std::array<int, 2> takenSignals{SIGTERM, SIGINT};

// The two ends of the pipe from the handler to the main thread (-1 while none is installed).
int handlerEnd = -1;
int loopEnd = -1;

extern "C" void onTermination(int) {
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(handlerEnd, &byte, 1);
}

}  // namespace

TerminationQuit::TerminationQuit(QObject* parent) : QObject(parent) {
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends.data()) != 0)
        return;  // The signals keep their default action.
    handlerEnd = ends[0];
    loopEnd = ends[1];
    notifier_ = new QSocketNotifier(loopEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationQuit::received);

    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : takenSignals) ::sigaction(signal, &action, nullptr);
}

TerminationQuit::~TerminationQuit() {
    if (!notifier_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : takenSignals) ::sigaction(signal, &action, nullptr);
    delete notifier_;
    ::close(handlerEnd);
    ::close(loopEnd);
    handlerEnd = loopEnd = -1;
}

void TerminationQuit::received() {
    char bytes[16];
    while (::read(loopEnd, bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

}  // namespace qv
