/*
 * Turns an input into a real file for parsers that take a path. scratchFile joins the name to the
 * one folder the process shares, and writeFile replaces the contents there. Setup errors and
 * failed checks alike end in abort(), which stops the run.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/TemporaryItems.h"
#include "support/Path.h"

namespace qv::Fuzz {
namespace {

// Removes the folder when the process ends normally (libFuzzer's time limit ends it by exit()).
struct ScratchFolder {
    std::string path;

    ScratchFolder() {
        const auto made =
            TemporaryItems::createPrivateFolder("quorvantel-fuzz-" + std::to_string(::getpid()));
        if (!made) {
            std::fprintf(stderr, "fuzz: cannot make a scratch folder below %s\n",
                         TemporaryItems::temporaryDirectory().c_str());
            std::abort();
        }
        path = *made;
    }
    ~ScratchFolder() {
        // An exception leaving a destructor would terminate the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

void failCheck(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

const std::string& scratchFolder() {
    // abort() skips static destructors, so after a failed check the folder stays on disk.
    static const ScratchFolder folder;
    return folder.path;
}

void writeFile(const std::string& path, std::string_view bytes) {
    // A failure here shows below, when the stream cannot open.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close(), whose flush may be the first write to fail.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::string scratchFile(std::string_view name, std::string_view bytes) {
    std::string path = Path::appending(scratchFolder(), name);
    writeFile(path, bytes);
    return path;
}

}  // namespace qv::Fuzz
