#pragma once
// Holds the thumbnail of the document a page shows. `load` asks for it once per version of a
// file: the same file unchanged again costs nothing; another file (or none), or the same path
// written over (a download renamed over its placeholder), clears the picture at once, so the
// page falls back to the type icon, and asks anew. The picture is made off the main thread; one
// that arrives after the page moved on to another file or version is dropped.
//
// Thread rules: main thread; the maker runs on Qt's shared thread pool.

#include <QImage>
#include <QObject>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "models/ThumbnailMaker.h"
#include "platform/FileStamp.h"

namespace qv {

class ThumbnailLoader final : public QObject {
    Q_OBJECT

public:
    // Over `maker`; without one, nothing is ever asked for.
    explicit ThumbnailLoader(std::shared_ptr<const ThumbnailMaker> maker,
                             QObject* parent = nullptr);

    // The thumbnail of the file last asked for; null while it is being made, when none could be
    // made, and when nothing is loaded.
    const QImage& image() const { return image_; }

    // Asks for the thumbnail of `path` at `pixels` (capped at ThumbnailMaker::mostPixels).
    void load(const std::optional<std::string>& path, QSize pixels);

signals:
    void imageChanged();

private:
    void setImage(QImage image);

    std::shared_ptr<const ThumbnailMaker> maker_;
    std::optional<std::string> loadedPath_;  // the file last asked for; none after loading none
    std::optional<FileStamp> loadedStamp_;   // the version of `loadedPath_` asked for
    std::uint64_t request_ = 0;              // counts the requests; a late answer is dropped
    QImage image_;
};

}  // namespace qv
