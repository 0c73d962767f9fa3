#include "platform/Vips.h"

#include <vips/vips.h>

#include <array>
#include <mutex>

namespace qv::VipsLibrary {
namespace {

// The decoders a downloaded picture may reach, by their base class (each covers its file,
// memory and source variants).
constexpr std::array<const char*, 7> pictureDecoders = {
    "VipsForeignLoadJpeg",  "VipsForeignLoadPng",  "VipsForeignLoadWebp", "VipsForeignLoadTiff",
    "VipsForeignLoadNsgif", "VipsForeignLoadHeif", "VipsForeignLoadJxl"};

}  // namespace

bool ensureStarted() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = VIPS_INIT("quorvantel") == 0;
        if (started) {
            vips_cache_set_max(0);
            vips_operation_block_set("VipsForeignLoad", TRUE);
            for (const char* decoder : pictureDecoders) vips_operation_block_set(decoder, FALSE);
        } else {
            vips_error_clear();
        }
    });
    return started;
}

}  // namespace qv::VipsLibrary
