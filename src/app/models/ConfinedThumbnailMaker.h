#pragma once
// The thumbnail maker the application uses: the reading process draws the picture (see
// platform/DocumentReading.h), so a hostile download that crashes, hangs or floods the decoder
// costs its thumbnail, never the application. The application only wraps the checked pixels.
//
// Thread rules: `make` from any thread, several at once.

#include "models/ThumbnailMaker.h"

namespace qv {

class ConfinedThumbnailMaker final : public ThumbnailMaker {
public:
    std::optional<QImage> make(const std::string& path, QSize pixels) const override;
};

}  // namespace qv
