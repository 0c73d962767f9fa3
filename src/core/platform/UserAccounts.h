#pragma once
// A user's entry in the system's user database (getpwuid_r).
//
// Thread rules: any thread; nothing is shared.

#include <sys/types.h>

#include <optional>
#include <string>

namespace qv {

struct UserAccount {
    std::string name;  // the login name
    std::string home;  // the home folder
};

// The entry of `user`; none when the database has none or cannot be read.
std::optional<UserAccount> userAccount(uid_t user);

}  // namespace qv
