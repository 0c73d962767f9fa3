/*
 * Each variable's earlier value is recorded at its first change and written back by the
 * destructor. The environment belongs to the whole process, so other threads see the changes too.
 */
#pragma once
// Sets environment variables for one test and puts back what was there before.

#include <stdlib.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace qv::TestSupport {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    // Sets the variable, or removes it for none.
    void set(const std::string& name, const char* value) {
        // Only the first change records: after setting "1" and then "2", the value from before "1"
        // is restored.
        if (!saved_.contains(name)) {
            const char* current = std::getenv(name.c_str());
            // Copied, because setenv may invalidate the pointer; none means unset, which differs
            // from empty.
            saved_[name] = current ? std::optional<std::string>(current) : std::nullopt;
        }
        if (value) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const std::string& value) { set(name, value.c_str()); }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace qv::TestSupport
