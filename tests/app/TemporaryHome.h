#pragma once
// A temporary home folder for tests and benchmarks that run the application's services: HOME,
// the XDG folders and TMPDIR point into a private temporary folder while the object lives, so
// the settings, the database, the caches and the reading and unpacking folders of a run stay in
// it (in the shared temporary folder a start's clean-up would remove the folders of programs
// running beside it). Made and ended on the main thread, before and after any service over it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TempTree.h"
#include "places/UserFolders.h"

namespace qv::TestSupport {

// Sets an environment variable (absent: removes it) for the object's life, then restores it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR point into a
// new temporary folder while the object lives; Downloads and the inbox folder exist in it.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::string& root() const { return tree_.root(); }
    std::string path(std::string_view relative) const { return tree_.path(relative); }
    std::string folder(std::string_view relative) const { return tree_.folder(relative); }
    std::string file(std::string_view relative, std::string_view content = "x") const {
        return tree_.file(relative, content);
    }
    // The user's folders in it, as the controller is given them: those its ".config" names, else
    // Downloads, Documents and Desktop.
    UserFolders folders() const;

private:
    TempTree tree_;
    std::vector<std::unique_ptr<ScopedVariable>> variables_;
};

}  // namespace qv::TestSupport
