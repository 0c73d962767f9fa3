#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "capture/FeatureExtractor.h"
#include "core/ProcessTree.h"
#include "core/TempTree.h"
#include "core/features_fixtures.h"
#include "platform/ImageReader.h"
#include "platform/RecognitionModels.h"
#include "platform/TextRecognizer.h"
#include "support/Text.h"

namespace qv {
namespace {

using TestSupport::TempTree;

const char* const posterMarkup =
    "<span size='30000'>Garden Party</span>\n"
    "<span size='9000'>Saturday afternoon in the courtyard</span>\n"
    "<span size='9000'>Please bring something to share</span>";

bool holdsWord(const std::string& text, const std::string& word) {
    return Text::lowercased(text).find(Text::lowercased(word)) != std::string::npos;
}

TEST(Recognition, ImageTextIsReadAtTheFastLevel) {
    TempTree tree;
    const std::string png = tree.path("poster.png");
    ASSERT_TRUE(TestSupport::renderTextPng(png, posterMarkup, 150));
    const std::string text = FeatureExtractor::ocrText(png, 2000);
    for (const char* word : {"Garden", "Party", "courtyard", "share"}) {
        EXPECT_TRUE(holdsWord(text, word)) << word << " in: " << text;
    }
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_LE(Text::graphemeCount(FeatureExtractor::ocrText(png, 12)), 12U);

    const FileFeatures features = FeatureExtractor::features(png, 2000);
    EXPECT_EQ(features.kind, FileKind::image);
    EXPECT_EQ(features.textSnippet, text);
}

TEST(Recognition, ImageTitleIsTheLargeLineAtTheTop) {
    TempTree tree;
    const std::string png = tree.path("poster.png");
    ASSERT_TRUE(TestSupport::renderTextPng(png, posterMarkup, 150));
    EXPECT_EQ(FeatureExtractor::imageTitle(png), "Garden Party");
}

TEST(Recognition, AnImageWithoutAnExtensionIsStillRead) {
    TempTree tree;
    const std::string picture = tree.path("scan-0001");
    ASSERT_TRUE(
        TestSupport::renderTextPng(picture, "<span size='20000'>Receipt Total</span>", 150));
    const FileFeatures features = FeatureExtractor::features(picture, 2000);
    EXPECT_EQ(features.kind, FileKind::image);
    EXPECT_TRUE(holdsWord(features.textSnippet, "Receipt")) << features.textSnippet;
}

TEST(Recognition, HeicPicturesAreReadWhereLibvipsCanDecodeThem) {
    TempTree tree;
    const std::string heic = tree.path("IMG_0042.HEIC");
    if (!TestSupport::renderTextHeic(heic, "<span size='30000'>Boarding Pass</span>", 150))
        GTEST_SKIP() << "libvips cannot write HEIC here";
    const FileFeatures features = FeatureExtractor::features(heic, 2000);
    EXPECT_EQ(features.kind, FileKind::image);
    EXPECT_TRUE(holdsWord(features.textSnippet, "Boarding")) << features.textSnippet;
}

TEST(Recognition, BrokenOrHugeImagesGiveNoText) {
    TempTree tree;
    const std::string png = tree.path("poster.png");
    ASSERT_TRUE(TestSupport::renderTextPng(png, posterMarkup, 150));
    const std::string bytes = TestSupport::readFile(png);
    const std::string files[] = {
        tree.file("empty.png", ""),
        tree.file("junk.jpg", std::string(4096, '\x5A')),
        tree.file("truncated.png", bytes.substr(0, 60)),
        tree.file("photo.heic",
                  "\x00\x00\x00\x18"
                  "ftypheic not really an image"),
        tree.file("document.png", TestSupport::pdfWithPages({{"Garden Party"}})),
        tree.folder("folder.png"),
    };
    for (const std::string& file : files) {
        EXPECT_EQ(FeatureExtractor::ocrText(file, 2000), "") << file;
        EXPECT_EQ(FeatureExtractor::imageTitle(file), std::nullopt) << file;
    }
}

// The application reads features on its work queue while other threads may read titles or
// domains: concurrent readers give the same records as one reader alone.
TEST(Recognition, ConcurrentReadersGiveTheSameResults) {
    TempTree tree;
    const std::string png = tree.path("poster.png");
    ASSERT_TRUE(TestSupport::renderTextPng(png, posterMarkup, 150));
    const std::string pdf =
        tree.file("letter.pdf",
                  TestSupport::pdfWithPages({{"Dear Mr Okafor,", "your order of 1 May 2024."}}));
    const std::string txt = tree.file("notes", "Meeting with Lindqvist on 2 June 2024\n");
    const std::vector<std::string> files = {png, pdf, txt};
    std::vector<std::string> expected;
    for (const std::string& file : files)
        expected.push_back(FeatureExtractor::features(file, 2000).textSnippet);

    std::vector<std::vector<std::string>> seen(4);
    std::vector<std::thread> readers;
    for (std::size_t reader = 0; reader < seen.size(); ++reader) {
        readers.emplace_back([&files, &seen, reader] {
            for (int round = 0; round < 2; ++round) {
                for (const std::string& file : files)
                    seen[reader].push_back(FeatureExtractor::features(file, 2000).textSnippet);
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    for (const auto& snippets : seen) {
        ASSERT_EQ(snippets.size(), 2 * files.size());
        for (std::size_t i = 0; i < snippets.size(); ++i)
            EXPECT_EQ(snippets[i], expected[i % files.size()]);
    }
    EXPECT_FALSE(expected[0].empty());
}

// Damaged downloads: every cut and a scattering of flipped bytes must give a record, never a
// crash or a hang.
TEST(Recognition, CutAndDamagedFilesNeverBreakTheReader) {
    TempTree tree;
    const std::string png = tree.path("poster.png");
    ASSERT_TRUE(TestSupport::renderTextPng(png, posterMarkup, 100));
    const std::pair<std::string, std::string> originals[] = {
        {"poster.png", TestSupport::readFile(png)},
        {"letter.pdf",
         TestSupport::pdfWithPages({{"Dear Mr Okafor,", "your order 1 May 2024."}, {"Page two"}})},
    };
    std::uint32_t seed = 12345;
    const auto random = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        return seed >> 8;
    };
    for (const auto& [name, bytes] : originals) {
        std::vector<std::string> damaged;
        for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 24)
            damaged.push_back(bytes.substr(0, cut));
        for (int copy = 0; copy < 8; ++copy) {
            std::string flipped = bytes;
            for (int flip = 0; flip < 12; ++flip) flipped[random() % flipped.size()] ^= '\xA5';
            damaged.push_back(flipped);
        }
        for (const std::string& content : damaged) {
            const std::string file = tree.file(name, content);
            const FileFeatures features = FeatureExtractor::features(file, 200);
            EXPECT_LE(Text::graphemeCount(features.textSnippet), 200U);
            EXPECT_EQ(features.filename, name);
        }
    }
}

// A download still being written may shrink under its reader; a decoder that maps the file then
// dies of SIGBUS. That must cost this picture's text, not the application.
TEST(Recognition, APictureCutShortWhileItIsDecodedCostsOnlyItsText) {
    TempTree tree;
    const std::string webp = tree.path("scan.webp");
    ASSERT_TRUE(TestSupport::noiseWebp(webp, 2500, 2500));
    const auto size = std::filesystem::file_size(webp);
    auto reading =
        std::async(std::launch::async, [webp] { return FeatureExtractor::ocrText(webp, 2000); });
    bool cut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!cut && reading.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        // The header is mapped briefly on its own; the decoding keeps the mapping longer.
        if (!TestSupport::mappedInThisProcessTree(webp)) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!TestSupport::mappedInThisProcessTree(webp)) continue;
        std::filesystem::resize_file(webp, size / 2);
        cut = true;
    }
    EXPECT_EQ(reading.get(), "");
    EXPECT_TRUE(cut) << "the picture was never seen mapped while decoded";
}

TEST(Recognition, AHundredMegapixelImageIsScaledDownBeforeReading) {
    TempTree tree;
    const std::string huge = tree.path("huge.png");
    ASSERT_TRUE(TestSupport::blankPng(huge, 10000, 10000));
    const std::optional<GrayImage> image =
        ImageReader::firstImage(huge, TextRecognizer::imageSide(RecognitionLevel::fast));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 2000);
    EXPECT_EQ(image->height, 2000);
    EXPECT_EQ(FeatureExtractor::features(huge, 2000).textSnippet, "");
}

TEST(Recognition, ReaderScalesDownNeverUp) {
    TempTree tree;
    const std::string png = tree.path("small.png");
    ASSERT_TRUE(TestSupport::blankPng(png, 300, 120));
    const std::optional<GrayImage> image = ImageReader::firstImage(png, 2000);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 300);
    EXPECT_EQ(image->height, 120);
    EXPECT_EQ(image->pixels.size(), 300U * 120U);
    EXPECT_EQ(image->pixels.front(), 200);
}

TEST(Recognition, RecognizerRefusesMalformedImagesAndUnknownLanguages) {
    GrayImage wrongSize{10, 10, std::vector<std::uint8_t>(50, 255)};
    EXPECT_TRUE(TextRecognizer::recognize(wrongSize, {"en"}, std::chrono::seconds(5)).empty());
    GrayImage white{64, 64, std::vector<std::uint8_t>(64 * 64, 255)};
    EXPECT_TRUE(TextRecognizer::recognize(white, {"xx-unknown"}, std::chrono::seconds(5)).empty());
    const auto languages = RecognitionModels::supportedLanguages();
    EXPECT_NE(std::find(languages.begin(), languages.end(), "en"), languages.end());
}

}  // namespace
}  // namespace qv
