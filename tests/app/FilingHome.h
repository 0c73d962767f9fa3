#pragma once
// A controller over a temporary home whose Documents place holds a few folders, started and
// indexed, for the tests of suggestions, filing, put-back, batches and new folders. The
// downloads watcher is off unless a test asks for it, so files reach the queue only when a test
// hands them over.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ControllerHarness.h"
#include "support/Path.h"

namespace qv::TestSupport {

class FilingHome : public ::testing::Test {
protected:
    // Makes Documents/<each of `folders`>, registers Documents as the one local place and starts
    // the controller; returns once the index is read.
    AppController& startWith(const std::vector<std::string>& folders, bool watching = false) {
        documents = home.folder("home/Documents");
        for (const std::string& folder : folders) home.folder("home/Documents/" + folder);
        AppController& made = h.make();
        h.preferences().set(Settings::localFolderPaths, {documents});
        h.preferences().set(Settings::onboardingDone, true);
        h.preferences().set(Settings::watchDownloads, watching);
        h.preferences().set(Settings::revealAfterFiling, false);
        made.bootstrap();
        EXPECT_TRUE(h.settle());
        return made;
    }

    AppController& c() { return h.controller(); }

    // A file written into Downloads.
    std::string download(const std::string& name, const std::string& content = "x") {
        return home.file("home/Downloads/" + name, content);
    }
    // A file written into Downloads and handed to the queue as the watcher would.
    std::string arrive(const std::string& name, const std::string& content = "x") {
        const std::string path = download(name, content);
        h.captureQueue().enqueue({path}, false);
        return path;
    }
    // The indexed folder Documents/<relative> ("" for Documents itself).
    IndexedFolder folder(const std::string& relative) {
        const std::string id = relative.empty() ? documents : documents + "/" + relative;
        for (const IndexedFolder& f : h.index().folders()) {
            if (f.id == id) return f;
        }
        ADD_FAILURE() << "not indexed: " << id;
        return {};
    }
    std::string inDocuments(const std::string& relative) const {
        return documents + "/" + relative;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    ControllerHarness h;
    TemporaryHome& home = h.home;
    std::string documents;
};

}  // namespace qv::TestSupport
