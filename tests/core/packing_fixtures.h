#pragma once
// Generated documents for the shrinking and unpacking tests and benchmarks: photo-like JPEGs,
// PNGs with chosen alpha, animations, multi-page images, PDFs of page images and zip archives.
// Every writer throws std::runtime_error when it cannot write.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::PackingFixtures {

// A folder under the temporary folder, removed with everything inside when destroyed.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Creates the folder `path` and points $TMPDIR at it while the object lives, so a test sees
// every temporary item made and every one left behind.
class TemporaryDirectoryOverride {
public:
    explicit TemporaryDirectoryOverride(std::string path);
    ~TemporaryDirectoryOverride();
    TemporaryDirectoryOverride(const TemporaryDirectoryOverride&) = delete;
    TemporaryDirectoryOverride& operator=(const TemporaryDirectoryOverride&) = delete;
    const std::string& path() const { return path_; }
    // Full paths of the items directly inside, sorted.
    std::vector<std::string> items() const;

private:
    std::string path_;
    std::optional<std::string> previous_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// A photo-like picture (gradients, texture and grain of +/- `grain` levels) of `bands` (1 grey,
// 3 colour), encoded as JPEG at `quality` (1 to 100). An `orientation` other than 1 is written as
// the EXIF tag.
std::string photoJpeg(int width, int height, int quality, int bands = 3, int orientation = 1,
                      int grain = 20);

// A page of printed text as a scanner sees it: off-white paper with a faint grain and rows of
// dark word-like strokes, encoded as a colour JPEG at `quality`.
std::string scannedPageJpeg(int width, int height, int quality, int seed = 0);

// A uniform RGBA PNG whose pixels all have `alpha`, except the pixel (0, 0) which has
// `cornerAlpha`. Stored without compression so any re-encoding is smaller.
void writeRgbaPng(const std::string& path, int width, int height, int alpha, int cornerAlpha);

// A photo-like RGB picture stored as an uncompressed PNG without alpha.
void writeOpaquePng(const std::string& path, int width, int height);

// A picture of one grey level, deflated: a large picture in a small file.
void writeUniformPng(const std::string& path, int width, int height);

// Photo-like pixels as an uncompressed 24-bit Windows bitmap.
std::string bitmapBytes(int width, int height);

// Several frames of photo-like pixels as an animated GIF or a multi-page TIFF.
void writeAnimatedGif(const std::string& path, int width, int height, int frames);
void writeMultiPageTiff(const std::string& path, int width, int height, int pages);

// Reads an image's width and height, or {0, 0} when it cannot be read.
std::pair<int, int> imageSize(const std::string& path);
// True when the image carries EXIF data, an orientation tag or an ICC profile.
bool imageHasMetadata(const std::string& path);

// A PDF with one page for each JPEG scan of `width` x `height` pixels at `dpi`, the scan filling
// the page. `bands` is 1 for grey, 3 for colour. No scans give a valid PDF with no pages.
void writeScannedPdf(const std::string& path, const std::vector<std::string>& scans, int width,
                     int height, int bands, int dpi);

struct ZipItem {
    enum class Kind { file, directory, symlink };
    std::string path;     // stored entry name, UTF-8, exactly as given
    std::string content;  // file data, or the link's target
    Kind kind = Kind::file;
};

// A zip archive (deflate, UTF-8 names flagged) holding `items` in order.
std::string zipBytes(const std::vector<ZipItem>& items);
void writeZip(const std::string& path, const std::vector<ZipItem>& items);

// A zip archive of stored (uncompressed) files whose names are written as raw bytes without the
// UTF-8 flag, as older tools and some system archivers do.
std::string unflaggedZipBytes(const std::vector<ZipItem>& files);

}  // namespace qv::PackingFixtures
