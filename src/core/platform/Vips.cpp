#include "platform/Vips.h"

#include <vips/vips.h>

#include <mutex>

namespace qv::VipsLibrary {

bool ensureStarted() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = VIPS_INIT("quorvantel") == 0;
        if (started) {
            vips_cache_set_max(0);
        } else {
            vips_error_clear();
        }
    });
    return started;
}

}  // namespace qv::VipsLibrary
