#include "platform/ExtendedAttributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

namespace qv::ExtendedAttributes {

namespace {
// An address longer than this is no address a download tool wrote.
constexpr ssize_t maxValueBytes = 64 * 1024;
}  // namespace

std::optional<std::string> read(const std::string& path, const char* name) {
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size <= 0 || size > maxValueBytes) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    // The value may change between the two calls; the second one reports what it really read.
    const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (got <= 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
}

}  // namespace qv::ExtendedAttributes
