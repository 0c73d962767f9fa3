#pragma once
// The processes below this one, read from /proc, for tests that watch or kill the reading
// helper and its workers, or watch what they map.

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::TestSupport {

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
};

// Every process of the system, zombies included; those that end while being read are missed.
inline std::vector<ProcessEntry> allProcesses() {
    std::vector<ProcessEntry> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (command) state parent ...": the command may hold spaces and brackets.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || line.size() < close + 4) continue;
        ProcessEntry process;
        process.pid = static_cast<pid_t>(std::stol(name));
        process.state = line[close + 2];
        process.parent = static_cast<pid_t>(std::stol(line.substr(close + 4)));
        found.push_back(process);
    }
    return found;
}

// The running (not ended) children of `parent`.
inline std::vector<pid_t> liveChildren(pid_t parent) {
    std::vector<pid_t> children;
    for (const ProcessEntry& process : allProcesses()) {
        if (process.parent == parent && process.state != 'Z' && process.state != 'X') {
            children.push_back(process.pid);
        }
    }
    return children;
}

// True once no running process has the id `pid` (gone, or a zombie nobody has reaped yet),
// waited for up to `patience`.
inline bool processEnded(pid_t pid,
                         std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z') {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The running process `root` and every running process below it.
inline std::vector<pid_t> processTree(pid_t root) {
    const std::vector<ProcessEntry> processes = allProcesses();
    std::vector<pid_t> tree = {root};
    for (std::size_t at = 0; at < tree.size(); ++at) {
        for (const ProcessEntry& process : processes) {
            if (process.parent == tree[at] && process.state != 'Z') tree.push_back(process.pid);
        }
    }
    return tree;
}

// This process and every process below it.
inline std::vector<pid_t> thisProcessTree() {
    return processTree(::getpid());
}

// True when a process of this process tree maps the file at `path` into its memory.
inline bool mappedInThisProcessTree(const std::string& path) {
    for (const pid_t pid : thisProcessTree()) {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        for (std::string line; std::getline(maps, line);) {
            if (line.size() >= path.size() &&
                line.compare(line.size() - path.size(), path.size(), path) == 0) {
                return true;
            }
        }
    }
    return false;
}

// The process two or more levels below this one (a reading worker, never the helper that hands it
// the document) that holds the file at `path` open, waited for up to `patience`; none when no
// such process appeared.
inline std::optional<pid_t> awaitProcessWithFileOpen(const std::string& path,
                                                     std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<pid_t> children = liveChildren(::getpid());
        for (const pid_t pid : thisProcessTree()) {
            if (pid == ::getpid() || std::ranges::find(children, pid) != children.end()) continue;
            std::error_code error;
            const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
            for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
                std::error_code unreadable;
                if (std::filesystem::read_symlink(entry.path(), unreadable) == path) return pid;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

}  // namespace qv::TestSupport
