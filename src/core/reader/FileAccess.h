#pragma once
// What a reading worker may reach of the file system, enforced by the kernel's Landlock where it
// has it: reading (and running) the system's own files, which the parsers need (libraries, fonts,
// the recogniser's models, Ghostscript's and poppler's resources, the time zones); reading its
// own folder in /proc (its descriptors, its status), and no other process's (no command line, no
// list of shared memory); reading and writing its private folder; the files of its job; and
// nothing else of the user's: not the home folder, not the application's settings or index, not
// the session's sockets.
// For the reading helper's single-threaded processes only.

#include <string>

namespace qv::FileAccess {

// What one job may reach beyond the system's files.
struct Job {
    std::string privateFolder;  // read, written, filled and emptied
    int input = -1;             // an open file the job reads, also by its name
    int output = -1;            // an open file the job writes, also by its name
    std::string program;        // the program the job runs by its path, when it runs one
    // All of /proc rather than this process's own folder there: for the worker of a job that
    // runs a program, which reads nothing itself and is confined before it starts the program.
    // The program then confines itself further, to its own folder: a process so confined stays
    // within the worker's confinement, where the worker's signals (the one its parent's end
    // sends it among them) still reach it; one confined apart would be out of their reach.
    bool allOfProc = false;
};

enum class Outcome {
    confined,     // the process and all it starts now reach only the above
    unsupported,  // the kernel has no Landlock (or it is turned off): nothing changed
    failed        // Landlock is there but refused: nothing changed
};

// Confines this process, and every process it starts, to the reach of `job`, as far as the
// kernel's version of Landlock can tell accesses apart (it then also keeps the job from
// connecting to abstract sockets or signalling processes outside it). The process's folder in
// /proc is the one of this process: a process it starts reaches its own only by confining itself
// again. Leaves that folder open (a descriptor that stays open across exec), so that the rule
// keeps naming it. Needs no privileges gained (PR_SET_NO_NEW_PRIVS) already.
Outcome confine(const Job& job);

}  // namespace qv::FileAccess
