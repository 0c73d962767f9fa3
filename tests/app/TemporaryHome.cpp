/*
 * Points the process environment at a private folder tree: the folders are made first, then each
 * variable is swapped by a guard that puts the old value back when the home ends, before the tree
 * itself goes.
 */
#include "TemporaryHome.h"

#include <cstdlib>
#include <filesystem>

namespace qv::TestSupport {
namespace {

const char* const homeVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                     "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};

}  // namespace

ScopedVariable::ScopedVariable(const char* name, const std::optional<std::string>& value)
    : name_(name) {
    // Copied before the setenv() or unsetenv() below, which may invalidate the pointer from
    // getenv(). A variable that was not set leaves old_ empty, so the destructor removes it again.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedVariable::~ScopedVariable() {
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

TemporaryHome::TemporaryHome() {
    const std::string values[] = {tree_.folder("home"),        tree_.folder("home/.config"),
                                  tree_.folder("home/.local/share"), tree_.folder("home/.cache"),
                                  tree_.folder("run"),         tree_.folder("tmp")};
    std::filesystem::permissions(tree_.path("run"), std::filesystem::perms::owner_all);
    // Names and values pair up by position, so both arrays must keep the same order and length.
    for (std::size_t i = 0; i < std::size(homeVariables); ++i)
        variables_.push_back(std::make_unique<ScopedVariable>(homeVariables[i], values[i]));
    tree_.folder("home/Downloads");
    tree_.folder(std::string("home/") + UserFolders::inboxName);
}

TemporaryHome::~TemporaryHome() = default;

UserFolders TemporaryHome::folders() const {
    return UserFolders::current();
}

}  // namespace qv::TestSupport
