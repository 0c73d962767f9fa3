#include "core/features_fixtures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <vips/vips.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/Vips.h"

extern char** environ;

namespace qv::TestSupport {

namespace {

std::string escaped(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string linesContent(const std::vector<std::string>& lines) {
    std::ostringstream content;
    content << "BT /F1 11 Tf 14 TL 72 720 Td\n";
    for (const std::string& line : lines) content << "(" << escaped(line) << ") Tj T*\n";
    content << "ET\n";
    return content.str();
}

std::string scatteredWordsContent(int words) {
    std::ostringstream content;
    // Half-point type at fractional positions: every word stands apart from its neighbours.
    content << "BT /F1 0.5 Tf\n";
    std::uint32_t seed = 2024;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % range;
    };
    for (int word = 0; word < words; ++word) {
        content << "1 0 0 1 " << next(60000) / 100.0 << ' ' << next(78000) / 100.0 << " Tm (w"
                << word << ") Tj\n";
    }
    content << "ET\n";
    return content.str();
}

std::string pdfWithContents(const std::vector<std::string>& contents,
                            const std::string& streamEntries) {
    // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content stream per page.
    std::vector<std::string> objects;
    std::string kids;
    for (std::size_t i = 0; i < contents.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(contents.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t i = 0; i < contents.size(); ++i) {
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
            ">> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
        objects.push_back("<< " + streamEntries + "/Length " + std::to_string(contents[i].size()) +
                          " >>\nstream\n" + contents[i] + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string inflatingPdf(std::size_t letters) {
    z_stream stream{};
    if (deflateInit(&stream, 1) != Z_OK) return {};
    std::string compressed;
    std::string buffer(std::size_t{1} << 16, '\0');
    const auto feed = [&](std::string_view input, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<uInt>(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            compressed.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    const std::string run(std::size_t{1} << 20, 'a');
    feed("BT /F1 11 Tf 72 720 Td (", Z_NO_FLUSH);
    for (std::size_t fed = 0; fed < letters; fed += run.size()) {
        feed(std::string_view(run).substr(0, std::min(run.size(), letters - fed)), Z_NO_FLUSH);
    }
    feed(") Tj ET\n", Z_FINISH);
    deflateEnd(&stream);
    return pdfWithContents({compressed}, "/Filter /FlateDecode ");
}

std::string pdfWithPages(const std::vector<std::vector<std::string>>& pages, bool textLayer) {
    std::vector<std::string> contents;
    for (const std::vector<std::string>& lines : pages) {
        contents.push_back(textLayer ? linesContent(lines) : "0.2 g 72 300 468 400 re f\n");
    }
    return pdfWithContents(contents);
}

bool writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

bool runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool encryptPdf(const std::string& source, const std::string& target) {
    return runProgram({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                       "-sOwnerPassword=owner-secret", "-sUserPassword=user-secret",
                       "-sOutputFile=" + target, source});
}

namespace {

// Pango `markup` black on white with a white margin; null on failure.
VipsImage* renderedText(const std::string& markup, int dpi, int margin) {
    if (!VipsLibrary::ensureStarted()) return nullptr;
    VipsImage* text = nullptr;
    if (vips_text(&text, markup.c_str(), "dpi", dpi, "font", "Noto Sans", nullptr) != 0)
        return nullptr;
    VipsImage* inverted = nullptr;
    const int invertFailed = vips_invert(text, &inverted, nullptr);
    g_object_unref(text);
    if (invertFailed != 0) return nullptr;
    VipsImage* framed = nullptr;
    double white[] = {255.0};
    VipsArrayDouble* background = vips_array_double_new(white, 1);
    const int embedFailed =
        vips_embed(inverted, &framed, margin, margin, vips_image_get_width(inverted) + 2 * margin,
                   vips_image_get_height(inverted) + 2 * margin, "extend", VIPS_EXTEND_BACKGROUND,
                   "background", background, nullptr);
    vips_area_unref(VIPS_AREA(background));
    g_object_unref(inverted);
    return embedFailed == 0 ? framed : nullptr;
}

}  // namespace

bool renderTextPng(const std::string& path, const std::string& markup, int dpi, int margin) {
    VipsImage* image = renderedText(markup, dpi, margin);
    if (image == nullptr) return false;
    const int saveFailed = vips_pngsave(image, path.c_str(), nullptr);
    g_object_unref(image);
    return saveFailed == 0;
}

bool renderTextHeic(const std::string& path, const std::string& markup, int dpi) {
    VipsImage* image = renderedText(markup, dpi, 40);
    if (image == nullptr) return false;
    VipsImage* colour = nullptr;
    const int convertFailed = vips_colourspace(image, &colour, VIPS_INTERPRETATION_sRGB, nullptr);
    g_object_unref(image);
    if (convertFailed != 0) return false;
    const int saveFailed = vips_heifsave(colour, path.c_str(), "compression",
                                         VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr);
    g_object_unref(colour);
    vips_error_clear();
    return saveFailed == 0;
}

bool blankPng(const std::string& path, int width, int height) {
    if (!VipsLibrary::ensureStarted()) return false;
    VipsImage* black = nullptr;
    if (vips_black(&black, width, height, nullptr) != 0) return false;
    VipsImage* grey = nullptr;
    const int failed = vips_linear1(black, &grey, 1.0, 200.0, "uchar", TRUE, nullptr);
    g_object_unref(black);
    if (failed != 0) return false;
    const int saveFailed = vips_pngsave(grey, path.c_str(), "compression", 1, nullptr);
    g_object_unref(grey);
    return saveFailed == 0;
}

bool noiseWebp(const std::string& path, int width, int height) {
    if (!VipsLibrary::ensureStarted()) return false;
    VipsImage* noise = nullptr;
    if (vips_gaussnoise(&noise, width, height, "mean", 128.0, "sigma", 60.0, nullptr) != 0) {
        return false;
    }
    VipsImage* bytes = nullptr;
    const int castFailed = vips_cast_uchar(noise, &bytes, nullptr);
    g_object_unref(noise);
    if (castFailed != 0) return false;
    const int saveFailed =
        vips_webpsave(bytes, path.c_str(), "lossless", TRUE, "effort", 0, nullptr);
    g_object_unref(bytes);
    return saveFailed == 0;
}

bool setOrigin(const std::string& path, const std::string& address) {
    return ::setxattr(path.c_str(), "user.xdg.origin.url", address.data(), address.size(), 0) == 0;
}

}  // namespace qv::TestSupport
