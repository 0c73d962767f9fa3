/*
 * Keeps one maker for the whole process in a function-local static; it is null until `setShared`
 * puts one there.
 */
#include "models/ThumbnailMaker.h"

namespace qv {
namespace {

std::shared_ptr<const ThumbnailMaker>& sharedMaker() {
    static std::shared_ptr<const ThumbnailMaker> maker;
    return maker;
}

}  // namespace

std::shared_ptr<const ThumbnailMaker> ThumbnailMaker::shared() { return sharedMaker(); }

void ThumbnailMaker::setShared(std::shared_ptr<const ThumbnailMaker> maker) {
    sharedMaker() = std::move(maker);
}

}  // namespace qv
