// An application of its own for the reading tests: runs one program as a reading job, as the
// engine does, and prints how it ended ("<ending> <exit status>", the ending as
// DocumentReading::Ending counts). The tests kill it in the middle of a job, as the user's
// application can be killed, or run it as another user. Usage:
//   reading_job_child [--as-nobody] <deadline in ms> <writable file> <program> [<argument>...]
// With --as-nobody, run by root, it first becomes the user nobody (temporary files in /tmp).

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DocumentReading.h"

int main(int argc, char** argv) {
    int at = 1;
    if (at < argc && std::string(argv[at]) == "--as-nobody") {
        ++at;
        constexpr uid_t nobody = 65534;
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 ||
                                ::setresgid(nobody, nobody, nobody) != 0 ||
                                ::setresuid(nobody, nobody, nobody) != 0)) {
            return 2;
        }
        ::setenv("TMPDIR", "/tmp", 1);
    }
    if (argc - at < 3) return 2;
    const std::chrono::milliseconds deadline(std::atol(argv[at]));
    const std::string writable = argv[at + 1];
    const std::string program = argv[at + 2];
    const std::vector<std::string> arguments(argv + at + 3, argv + argc);
    const qv::DocumentReading::Read<int> read = qv::DocumentReading::runProgram(
        program, arguments, {deadline, qv::DocumentReading::gibibyte}, {}, writable);
    std::printf("%d %d\n", static_cast<int>(read.ending), read.value);
    return 0;
}
