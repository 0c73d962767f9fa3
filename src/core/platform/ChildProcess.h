#pragma once
// Runs a program as a child process from an argument vector: no shell is involved, so nothing
// in an argument (a file name with spaces, quotes or ";") can change what runs. Standard input
// reads the null device and standard error goes to the null device; standard output is either
// read whole or discarded. No other descriptor of this process reaches the program, except
// those a request hands over on purpose. Safe from any thread; each call waits for its own
// child only.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qv::ChildProcess {

struct Request {
    std::string program;                 // absolute path, or a name looked up in $PATH
    std::vector<std::string> arguments;  // without the program name
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    bool captureOutput = false;  // read standard output into Result::output
    // Open descriptors of this process that the program receives as its descriptors 3, 4, ...
    // in this order. The caller keeps its own and closes them when it likes.
    std::vector<int> descriptors;
    // The program's whole environment ("NAME=value" entries); this process's own when absent.
    std::optional<std::vector<std::string>> environment;
};

enum class Outcome {
    exited,        // ended on its own; Result::exitStatus holds its status
    killed,        // ended by a signal it did not ask for
    timedOut,      // still running at the time-out; it and its process group were killed
    couldNotStart  // the program could not be found or started
};

struct Result {
    Outcome outcome = Outcome::couldNotStart;
    int exitStatus = -1;  // meaningful when outcome is `exited`
    std::string output;   // standard output when captured (what was read by a time-out too)

    bool succeeded() const { return outcome == Outcome::exited && exitStatus == 0; }
};

// Starts the program in a process group of its own, waits until it ends or the time-out passes,
// and reaps it. Never throws for a failing program; throws std::bad_alloc only.
Result run(const Request& request);

// Starts the program in a process group of its own and returns at once with its process id, or
// nothing when it could not be started. The time-out and `captureOutput` do not apply (its
// standard output goes to the null device); the caller ends and reaps the program itself.
std::optional<pid_t> start(const Request& request);

}  // namespace qv::ChildProcess
