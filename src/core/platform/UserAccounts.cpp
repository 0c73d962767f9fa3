/*
 * Looks a user up with the reentrant getpwuid_r, whose strings live in a local buffer and are
 * copied into the result before returning.
 */
#include "platform/UserAccounts.h"

#include <pwd.h>

namespace qv {

std::optional<UserAccount> userAccount(uid_t user) {
    char storage[4096];
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, storage, sizeof storage, &found) != 0 || found == nullptr)
        return std::nullopt;
    return UserAccount{found->pw_name != nullptr ? found->pw_name : "",
                       found->pw_dir != nullptr ? found->pw_dir : ""};
}

}  // namespace qv
