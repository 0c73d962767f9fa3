/*
 * Builds test documents in memory or on disk from arithmetic alone, so the same arguments give the
 * same pixels on each run. Pixel buffers come from seeded generators, are wrapped as libvips
 * images by fromPixels and go to an encoder, with check turning libvips failures into exceptions.
 * PDFs, bitmaps and one kind of zip are assembled byte by byte, where offsets, lengths and object
 * numbers must agree with what has already been appended. The two folder classes tie a directory
 * and the process-wide TMPDIR variable to an object's lifetime.
 */
#include "packing_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/ImageCodec.h"
#include "platform/TemporaryItems.h"
#include "support/Uuid.h"

namespace qv::PackingFixtures {
namespace {

// Lets unique_ptr drop the image's GObject reference on every exit, including when check throws.
// unique_ptr skips the deleter for null, so a failed open can be wrapped first and checked
// afterwards.
struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// The libvips error buffer accumulates text, so the message is copied and the buffer then cleared;
// otherwise the next failure would repeat this one's details.
void check(bool ok, const std::string& what) {
    if (!ok) {
        const std::string detail = vips_error_buffer();
        vips_error_clear();
        throw std::runtime_error(what + ": " + detail);
    }
}

// libvips must be running before the first image call, hence the check up front. The pixels are
// copied, so the caller's vector may be a temporary, as in photoJpeg. Samples are interleaved by
// band, row after row from the top.
Image fromPixels(const std::vector<unsigned char>& pixels, int width, int height, int bands) {
    check(ImageCodec::ensureStarted(), "vips");
    VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height,
                                                       bands, VIPS_FORMAT_UCHAR);
    check(image != nullptr, "image from memory");
    return Image(image);
}

// Deterministic photo-like pixels: smooth shapes plus a fine grain that JPEG cannot drop.
std::vector<unsigned char> photoPixels(int width, int height, int bands, int seed = 1,
                                       int grain = 20) {
    // The sine for each column and the cosine for each row are computed once, which leaves one
    // multiplication per pixel for the shape in the loop below.
    std::vector<double> across(static_cast<std::size_t>(width));
    std::vector<double> down(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x)
        across[static_cast<std::size_t>(x)] = std::sin(x * 0.011 + seed);
    for (int y = 0; y < height; ++y) down[static_cast<std::size_t>(y)] = std::cos(y * 0.007 - seed);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * bands);
    // The generator is a xorshift, which would stay at zero forever if it started there; the large
    // base keeps small seeds away from zero.
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double shape =
                70.0 * across[static_cast<std::size_t>(x)] * down[static_cast<std::size_t>(y)];
            for (int band = 0; band < bands; ++band) {
                // One state runs through all bands and pixels in order, so changing the loop order
                // or adding a draw changes every later sample.
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // With grain 20 the remainder of 41 is 0 to 40, so the noise is -20 to 20. Grain 0
                // takes the remainder of 1 and gives no noise.
                const double noise =
                    static_cast<double>(state % static_cast<std::uint32_t>(2 * grain + 1)) - grain;
                // Each further band gets a weaker shape: factors 1.0, 0.8 and 0.6. At grain 20
                // values stay within 38 to 218; a grain above 57 can leave the byte range, and the
                // clamp is needed because converting an out-of-range double is undefined.
                const double value = 128.0 + shape * (1.0 - 0.2 * band) + noise;
                pixels[at++] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
            }
        }
    }
    return pixels;
}

// libvips holds an animation or multi-page image as one tall picture, so the frames are appended
// top to bottom. Each frame gets its own seed, which makes neighbouring frames differ.
Image stackedFrames(int width, int height, int frames) {
    std::vector<unsigned char> pixels;
    for (int frame = 0; frame < frames; ++frame) {
        const std::vector<unsigned char> one = photoPixels(width, height, 3, frame + 1);
        pixels.insert(pixels.end(), one.begin(), one.end());
    }
    Image image = fromPixels(pixels, width, height * frames, 3);
    // This field tells the GIF and TIFF savers where to cut: three frames of height 100 make a
    // picture 300 high with page height 100. Without it they would save a single tall page.
    vips_image_set_int(image.get(), "page-height", height);
    return image;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const auto made = TemporaryItems::createPrivateFolder("qv-test-" + makeUuid());
    if (!made) throw std::runtime_error("cannot make a scratch folder");
    path_ = *made;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // A test may have taken permissions away from the folder, which would stop its removal, so the
    // owner's are added back first. Only the top folder is changed, not those inside. The
    // error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

TemporaryDirectoryOverride::TemporaryDirectoryOverride(std::string path) : path_(std::move(path)) {
    std::filesystem::create_directories(path_);
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    // previous_ stays empty when the variable was unset, so the destructor can tell that from an
    // empty value. Overrides that overlap must end in reverse order to restore properly.
    if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
    ::setenv("TMPDIR", path_.c_str(), 1);
}

TemporaryDirectoryOverride::~TemporaryDirectoryOverride() {
    if (previous_) {
        ::setenv("TMPDIR", previous_->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

std::vector<std::string> TemporaryDirectoryOverride::items() const {
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(path_)) {
        found.push_back(item.path().string());
    }
    // Directory iteration has no defined order; sorting lets tests compare the list directly.
    std::sort(found.begin(), found.end());
    return found;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    // An empty file inserts nothing and sets the fail bit on the string stream, but the result is
    // still a valid empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

// The encoder allocates the buffer and the caller owns it, so it is copied into the string and
// released with g_free. Passing strip drops all metadata, including an orientation set on the
// image.
std::string encodeJpeg(VipsImage* image, int quality, bool strip) {
    void* buffer = nullptr;
    std::size_t length = 0;
    check(vips_jpegsave_buffer(image, &buffer, &length, "Q", quality, "optimize_coding", TRUE,
                               "strip", strip, nullptr) == 0,
          "jpeg");
    std::string bytes(static_cast<const char*>(buffer), length);
    g_free(buffer);
    return bytes;
}

}  // namespace

std::string photoJpeg(int width, int height, int quality, int bands, int orientation, int grain) {
    Image image = fromPixels(photoPixels(width, height, bands, 1, grain), width, height, bands);
    if (bands == 1) image->Type = VIPS_INTERPRETATION_B_W;
    // The tag has to survive encoding, so stripping is requested only for orientation 1: a value
    // of 6 is set here and the metadata kept, while 1 leaves no tag at all.
    if (orientation != 1) vips_image_set_int(image.get(), "orientation", orientation);
    // Without an orientation the picture is stored as compactly as an encoder can.
    return encodeJpeg(image.get(), quality, orientation == 1);
}

// Needs a height of at least 60, since the line height is a sixtieth of it and is used as a
// divisor. Pages with different seeds differ in both grain and word layout.
std::string scannedPageJpeg(int width, int height, int quality, int seed) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t state = 88172645u + static_cast<std::uint32_t>(seed);
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const int lineHeight = height / 60;
    const int margin = width / 10;
    for (int y = 0; y < height; ++y) {
        const int row = y % lineHeight;
        // Ink fills the middle half of each line. A page 3508 high has lines of 58 rows, and rows
        // 15 to 42 of each carry strokes.
        const bool inTextLine = row > lineHeight / 4 && row < lineHeight * 3 / 4;
        // Seeded by the line number and not by the row, so all rows of one line repeat the same
        // word breaks and the strokes stand upright. The factor 1000 keeps the line numbers of
        // different page seeds apart.
        std::uint32_t words =
            2166136261u ^ static_cast<std::uint32_t>(y / lineHeight + 1000 * seed);
        int wordEnd = margin;
        bool inWord = false;
        for (int x = 0; x < width; ++x) {
            // Words and gaps alternate from the left margin on: a word is 20 to 109 pixels wide, a
            // gap always 12.
            if (x >= wordEnd) {
                words = words * 16777619u + 7u;
                inWord = !inWord;
                wordEnd = x + (inWord ? 20 + static_cast<int>(words % 90) : 12);
            }
            // The random draw comes last, so it happens only inside a word, where about one pixel
            // in five stays paper. Reordering the conditions would shift the sequence and alter
            // every later pixel.
            const bool ink =
                inTextLine && inWord && x > margin && x < width - margin && (next() % 5) != 0;
            // Paper lies between 226 and 238 and ink between 40 and 69; the blue band below is 4
            // higher.
            const int paper = 232 + static_cast<int>(next() % 13) - 6;
            const int value = ink ? 40 + static_cast<int>(next() % 30) : paper;
            unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<unsigned char>(value);
            pixel[1] = static_cast<unsigned char>(value);
            pixel[2] = static_cast<unsigned char>(std::min(255, value + 4));
        }
    }
    Image image = fromPixels(pixels, width, height, 3);
    return encodeJpeg(image.get(), quality, true);
}

void writeRgbaPng(const std::string& path, int width, int height, int alpha, int cornerAlpha) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
        pixels[at] = 40;
        pixels[at + 1] = 120;
        pixels[at + 2] = 200;
        pixels[at + 3] = static_cast<unsigned char>(alpha);
    }
    // Byte 3 is the alpha of the first pixel, written after the loop so that it replaces the
    // common value.
    pixels[3] = static_cast<unsigned char>(cornerAlpha);
    Image image = fromPixels(pixels, width, height, 4);
    check(vips_pngsave(image.get(), path.c_str(), "compression", 0, nullptr) == 0, "png");
}

void writeOpaquePng(const std::string& path, int width, int height) {
    Image image = fromPixels(photoPixels(width, height, 3), width, height, 3);
    check(vips_pngsave(image.get(), path.c_str(), "compression", 0, nullptr) == 0, "png");
}

void writeUniformPng(const std::string& path, int width, int height) {
    // This writer does not go through fromPixels, so it has to start libvips itself.
    check(ImageCodec::ensureStarted(), "vips");
    VipsImage* black = nullptr;
    check(vips_black(&black, width, height, nullptr) == 0, "black");
    Image image(black);
    check(vips_pngsave(image.get(), path.c_str(), "compression", 9, nullptr) == 0, "png");
}

std::string bitmapBytes(int width, int height) {
    // Bitmap rows are padded to a multiple of four bytes: width 5 needs 15 bytes and gets 16,
    // width 4 needs 12 and gets 12.
    const int rowBytes = (3 * width + 3) / 4 * 4;
    const int pixelBytes = rowBytes * height;
    std::string bytes = "BM";
    // Writes the low byte first whatever the host's byte order: 300 in two bytes becomes 0x2C
    // 0x01.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int byte = 0; byte < size; ++byte)
            bytes += static_cast<char>((value >> (8 * byte)) & 0xFF);
    };
    // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header, so the
    // fields below must keep their order and widths.
    put(static_cast<std::uint32_t>(54 + pixelBytes), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(static_cast<std::uint32_t>(pixelBytes), 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    const std::vector<unsigned char> pixels = photoPixels(width, height, 3);
    for (int row = height - 1; row >= 0; --row) {
        // Rows bottom up, blue green red.
        for (int column = 0; column < width; ++column) {
            const std::size_t at =
                3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(column));
            bytes += static_cast<char>(pixels[at + 2]);
            bytes += static_cast<char>(pixels[at + 1]);
            bytes += static_cast<char>(pixels[at]);
        }
        bytes.append(static_cast<std::size_t>(rowBytes - 3 * width), '\0');
    }
    return bytes;
}

void writeAnimatedGif(const std::string& path, int width, int height, int frames) {
    Image image = stackedFrames(width, height, frames);
    check(vips_gifsave(image.get(), path.c_str(), nullptr) == 0, "gif");
}

void writeMultiPageTiff(const std::string& path, int width, int height, int pages) {
    Image image = stackedFrames(width, height, pages);
    check(vips_tiffsave(image.get(), path.c_str(), nullptr) == 0, "tiff");
}

std::pair<int, int> imageSize(const std::string& path) {
    const auto header = ImageCodec::readHeader(path);
    return header ? std::pair{header->width, header->height} : std::pair{0, 0};
}

bool imageHasMetadata(const std::string& path) {
    check(ImageCodec::ensureStarted(), "vips");
    Image image(vips_image_new_from_file(path.c_str(), nullptr));
    check(image != nullptr, "open " + path);
    // A type of 0 means the field is absent, so these calls test for presence without reading
    // values.
    return vips_image_get_typeof(image.get(), "exif-data") != 0 ||
           vips_image_get_typeof(image.get(), "orientation") != 0 ||
           vips_image_get_typeof(image.get(), "icc-profile-data") != 0;
}

void writeScannedPdf(const std::string& path, const std::vector<std::string>& scans, int width,
                     int height, int bands, int dpi) {
    const int pages = static_cast<int>(scans.size());
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    // Objects are numbered by the order of the calls, and the offset is noted before the text is
    // appended because the cross-reference table needs where each object starts.
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    // Converts pixels to points, 72 to the inch: 2480 pixels at 300 dpi become 595.2. All scans
    // share this one size.
    const double pageWidth = width * 72.0 / dpi;
    const double pageHeight = height * 72.0 / dpi;
    std::string kids;
    // Object 1 is the catalog and 2 the page tree; each page then takes three numbers for page,
    // contents and picture. The second page gets 6, 7 and 8, so the three calls in the loop below
    // must stay in that order.
    for (int page = 0; page < pages; ++page) kids += std::to_string(3 + page * 3) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    std::ostringstream box;
    box << "[0 0 " << pageWidth << " " << pageHeight << "]";
    std::ostringstream draw;
    // A PDF image fills a unit square, so the matrix stretches it to the page size.
    draw << "q " << pageWidth << " 0 0 " << pageHeight << " 0 0 cm /Im0 Do Q";
    for (int page = 0; page < pages; ++page) {
        const std::string& jpeg = scans[static_cast<std::size_t>(page)];
        const std::string contents = std::to_string(4 + page * 3);
        const std::string picture = std::to_string(5 + page * 3);
        object("<< /Type /Page /Parent 2 0 R /MediaBox " + box.str() +
               " /Resources << /XObject << /Im0 " + picture + " 0 R >> >> /Contents " + contents +
               " 0 R >>");
        object("<< /Length " + std::to_string(draw.str().size()) + " >>\nstream\n" + draw.str() +
               "\nendstream");
        // The JPEG bytes go in unchanged, since DCTDecode reads them directly. Width, height and
        // bands are taken from the arguments and must therefore match each scan.
        object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
               std::to_string(height) + " /ColorSpace " +
               (bands == 1 ? "/DeviceGray" : "/DeviceRGB") +
               " /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(jpeg.size()) +
               " >>\nstream\n" + jpeg + "\nendstream");
    }
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        // A table entry is exactly 20 bytes, space and newline included, plus the terminator
        // snprintf writes. Readers find entries by that fixed width.
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    writeFile(path, pdf);
}

std::string zipBytes(const std::vector<ZipItem>& items) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_set_options(writer, "zip:hdrcharset=UTF-8,zip:compression=deflate");
    // The whole archive, headers included, has to fit in this buffer; libarchive reports the bytes
    // written through used.
    std::vector<char> buffer(64 * 1024 * 1024);
    std::size_t used = 0;
    if (archive_write_open_memory(writer, buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
        throw std::runtime_error("zip writer");
    }
    for (const ZipItem& item : items) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, item.path.c_str());
        // A fixed time keeps the entries from varying with the moment the test runs.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (item.kind) {
            case ZipItem::Kind::file:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, 0644);
                archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
                break;
            case ZipItem::Kind::directory:
                archive_entry_set_filetype(entry, AE_IFDIR);
                archive_entry_set_perm(entry, 0755);
                break;
            case ZipItem::Kind::symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_perm(entry, 0777);
                archive_entry_set_symlink_utf8(entry, item.content.c_str());
                break;
        }
        if (archive_write_header(writer, entry) != ARCHIVE_OK) {
            throw std::runtime_error(std::string("zip entry: ") + archive_error_string(writer));
        }
        if (item.kind == ZipItem::Kind::file && !item.content.empty()) {
            archive_write_data(writer, item.content.data(), item.content.size());
        }
        archive_entry_free(entry);
    }
    // Closing writes the central directory, so used is complete only after this call.
    archive_write_close(writer);
    archive_write_free(writer);
    return std::string(buffer.data(), used);
}

void writeZip(const std::string& path, const std::vector<ZipItem>& items) {
    writeFile(path, zipBytes(items));
}

namespace {

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast stops a negative char from spreading its sign into the upper bits.
        crc ^= static_cast<unsigned char>(c);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when that bit is set. Empty content ends with a checksum of
        // 0.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void little(std::string& out, std::uint32_t value, int bytes) {
    for (int index = 0; index < bytes; ++index) {
        out += static_cast<char>((value >> (8 * index)) & 0xFFu);
    }
}

}  // namespace

// Local headers with their data and the central directory grow side by side, and the directory is
// appended at the end. The kind of an item is ignored: each becomes a regular file. Counts are
// written in 16 bits, sizes and offsets in 32.
std::string unflaggedZipBytes(const std::vector<ZipItem>& files) {
    std::string archive;
    std::string directory;
    for (const ZipItem& file : files) {
        // Taken before anything of this entry is appended, because the directory must point at the
        // start of its local header.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const std::uint32_t crc = crc32(file.content);
        const auto size = static_cast<std::uint32_t>(file.content.size());
        const auto nameLength = static_cast<std::uint32_t>(file.path.size());
        // Version 2.0, no flags, stored, 1980-01-01 00:00, then sizes and name length.
        const auto common = [&](std::string& out) {
            // Both headers share this run of fields, so a change here affects the two alike and
            // they cannot disagree. The date 0x21 is day 1 plus month 1 shifted by five bits, with
            // year 0 meaning 1980. The size appears twice because stored data is as long packed as
            // unpacked.
            little(out, 20, 2);
            little(out, 0, 2);
            little(out, 0, 2);
            little(out, 0, 2);
            little(out, 0x21, 2);
            little(out, crc, 4);
            little(out, size, 4);
            little(out, size, 4);
            little(out, nameLength, 2);
            little(out, 0, 2);
        };
        little(archive, 0x04034b50u, 4);
        common(archive);
        archive += file.path + file.content;
        little(directory, 0x02014b50u, 4);
        // The 3 in the high byte marks the Unix origin, which makes the upper half of the external
        // attributes below count as a file mode.
        little(directory, (3u << 8) | 20u, 2);  // made on a Unix system
        common(directory);
        little(directory, 0, 2);               // comment length
        little(directory, 0, 2);               // disk
        little(directory, 0, 2);               // internal attributes
        little(directory, 0100644u << 16, 4);  // a regular file, rw-r--r--
        little(directory, offset, 4);
        directory += file.path;
    }
    // Must be read before the directory is appended, as the end record gives where the directory
    // begins.
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    little(archive, 0x06054b50u, 4);
    little(archive, 0, 2);
    little(archive, 0, 2);
    // The count is written twice, for this disk and for the whole archive, which are the same in a
    // single-part zip.
    little(archive, static_cast<std::uint32_t>(files.size()), 2);
    little(archive, static_cast<std::uint32_t>(files.size()), 2);
    little(archive, static_cast<std::uint32_t>(directory.size()), 4);
    little(archive, directoryOffset, 4);
    little(archive, 0, 2);
    return archive;
}

}  // namespace qv::PackingFixtures
