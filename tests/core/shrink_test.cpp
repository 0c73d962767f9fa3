/*
 * Checks that shrinking a PDF or a picture yields one smaller copy or nothing, and that child
 * processes get their arguments unchanged and end at their time-out. The shrink tests share a
 * fixture that points the temporary folder into a scratch folder, so a test can count what a call
 * leaves there. The order of the PDF steps is tested with a compressor that writes copies of
 * scripted sizes, while other tests run Ghostscript on PDFs built on the spot. A returned copy
 * stays on disk until it is passed to release, so tests that make several copies release one
 * before asking for the next. The child process tests need no fixture and run small shell
 * commands.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poppler-document.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "capture/FileProcessor.h"
#include "core/ProcessTree.h"
#include "core/NonRegularFiles.h"
#include "packing_fixtures.h"
#include "platform/ChildProcess.h"
#include "platform/GhostscriptPdfCompressor.h"
#include "support/Path.h"
#include "support/ProductNames.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using PackingFixtures::ScratchFolder;

// The temporary folder is one of the test's own, so the test sees every copy made and left.
class ShrinkTest : public ::testing::Test {
protected:
    // Gives the entries as a set, so comparisons do not depend on the order in which the folder is
    // listed. The entries are full paths, as the tests compare them with paths such as the parent
    // of a copy.
    std::set<std::string> temporaryFiles() const {
        const std::vector<std::string> items = temporary_.items();
        return {items.begin(), items.end()};
    }
    // True when the temporary folder holds only the copy's private folder, and that only the
    // copy.
    bool onlyCopyLeft(const std::string& copy) const {
        // The checks below run in this order because && stops at the first false one: the folder
        // is opened for counting only once it is known to be in the temporary folder. Opening a
        // folder that does not exist would throw instead of giving false.
        const std::string folder = Path::parent(copy);
        return temporaryFiles() == std::set<std::string>{folder} &&
               Path::lastComponent(folder).starts_with(ProductNames::shrinkFolderPrefix) &&
               std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1;
    }

    // Must be declared before temporary_, whose initializer asks scratch_ for a path. Members are
    // destroyed in reverse, so the override also goes before the folder it points into.
    ScratchFolder scratch_;
    PackingFixtures::TemporaryDirectoryOverride temporary_{scratch_.file("tmp")};
};

// Both markers are negative so that they cannot be mistaken for a size. Zero is a real size here
// and means an empty copy.
constexpr int fails = -1;
constexpr int outOfTime = -2;

// Writes a copy of a chosen size for each step, or fails (fails) or runs out of time
// (outOfTime) where the size says so.
class SizedCompressor final : public PdfCompressor {
public:
    // One entry per expected call, in call order. A call past the end of the list fails, so a
    // ladder that runs too long shows up in the call count and gets no extra copy.
    explicit SizedCompressor(std::vector<int> sizes) : sizes_(std::move(sizes)) {}

    // Ignores the source and records the settings before deciding the result, so calls also counts
    // the steps that fail or run out of time. Nothing is written to the destination in those two
    // cases.
    CompressOutcome compress(const std::string&, const std::string& destination,
                             const PdfSettings& settings) override {
        // Taken before the push, so the first call is step 0 and reads sizes_[0].
        const std::size_t step = calls.size();
        calls.push_back(settings);
        // Has to come before the next test, which takes any negative size as a plain failure and
        // would swallow outOfTime, since -2 is below zero too.
        if (step < sizes_.size() && sizes_[step] == outOfTime) return CompressOutcome::stopped;
        if (step >= sizes_.size() || sizes_[step] < 0) return CompressOutcome::failed;
        // The step's number first, so a test can tell which step made a copy.
        std::string bytes(static_cast<std::size_t>(sizes_[step]), 'x');
        // Step 0 writes '1' and step 4 writes '5', matching expectedStep in the table. A copy of
        // size 0 has no byte to mark, and writing one would be out of bounds.
        if (!bytes.empty()) bytes[0] = static_cast<char>('1' + step);
        PackingFixtures::writeFile(destination, bytes);
        return CompressOutcome::written;
    }

    // Public so that a test can compare both the number and the order of the settings asked for.
    std::vector<PdfSettings> calls;

private:
    std::vector<int> sizes_;
};

// One row of the ladder table: the source and target sizes, what the compressor does at each step,
// and what must come back.
struct LadderCase {
    const char* name;
    int sourceSize;
    // An empty optional means that any copy smaller than the source will do. It is not the same as
    // a target of 0.
    std::optional<std::int64_t> target;
    std::vector<int> stepSizes;  // fails, outOfTime, or the size of the step's copy
    // Counts attempts, not copies, so failed and timed-out steps are included.
    int expectedCalls;
    // The number zero, not the digit '0', stands for no copy. It cannot clash with a mark, as the
    // marks start at '1'.
    char expectedStep;  // '1'..'5', or 0 for no copy
    // The outcome smaller promises only a copy below the source's size, not one within the target:
    // with target 100 and a best copy of 700 it is still smaller. The outcome fits means that the
    // source itself met the target and no step ran.
    FileProcessor::Outcome outcome;
};

// Runs the rows one after another against the same source path and temporary folder, so each row
// must leave the folder empty for the next.
TEST_F(ShrinkTest, PdfLadderStopsAtTheFirstFitAndOtherwiseKeepsTheSmallest) {
    // The limits are part of the rules. A copy of exactly 500 meets a target of 500, while a copy
    // of 1000 is not smaller than a source of 1000. With sizes 900, 700, 700, 800, 750 and target
    // 100, all five steps run and step 2 wins, because step 3 only equals it. Without a target
    // there are at most two steps, the second only when the first gives no smaller copy. A
    // time-out ends the ladder at once but keeps an earlier smaller copy, here the 900 from step
    // 1.
    const LadderCase cases[] = {
        {"already within the target", 1000, 1000, {10, 10, 10, 10, 10}, 0, 0, FileProcessor::Outcome::fits},
        {"first step fits", 1000, 500, {400, 300, 200, 100, 50}, 1, '1', FileProcessor::Outcome::smaller},
        {"third step fits", 1000, 500, {900, 800, 500, 100, 50}, 3, '3', FileProcessor::Outcome::smaller},
        {"failing steps are passed over", 1000, 500, {fails, fails, 450, 10, 10}, 3, '3', FileProcessor::Outcome::smaller},
        {"none fits: smallest, earlier on a tie", 1000, 100, {900, 700, 700, 800, 750}, 5, '2', FileProcessor::Outcome::smaller},
        {"none smaller than the source", 1000, 100, {1000, 1200, fails, 1000, 5000}, 5, 0, FileProcessor::Outcome::notSmaller},
        {"empty copies never count", 1000, 100, {0, 0, 0, 0, 0}, 5, 0, FileProcessor::Outcome::notSmaller},
        {"target of one byte runs every step", 1000, 1, {900, 300, 600, 200, 400}, 5, '4', FileProcessor::Outcome::smaller},
        {"no target: the preset's copy", 1000, std::nullopt, {600, 100, 10, 10, 10}, 1, '1', FileProcessor::Outcome::smaller},
        {"no target: preset fails, step 2", 1000, std::nullopt, {fails, 900, 10, 10, 10}, 2, '2', FileProcessor::Outcome::smaller},
        {"no target: preset not smaller", 1000, std::nullopt, {1000, 1100, 10, 10, 10}, 2, 0, FileProcessor::Outcome::notSmaller},
        {"a step out of time ends the ladder", 1000, 500, {900, outOfTime, 10, 10, 10}, 2, '1', FileProcessor::Outcome::smaller},
        {"no target: preset late, no step 2", 1000, std::nullopt, {outOfTime, 900, 10}, 1, 0, FileProcessor::Outcome::failed},
    };
    for (const LadderCase& c : cases) {
        // Adds the row's name to a failure message, as the rows share the same lines of code.
        SCOPED_TRACE(c.name);
        const std::string source = scratch_.file("source.pdf");
        PackingFixtures::writeFile(source,
                                   std::string(static_cast<std::size_t>(c.sourceSize), 's'));
        SizedCompressor compressor(c.stepSizes);

        const FileProcessor::Shrunk shrunk = FileProcessor::compressPDF(source, c.target, compressor);
        // A reference into shrunk, so it is valid only as long as shrunk lives, which is to the
        // end of this round.
        const std::optional<std::string>& copy = shrunk.copy;
        EXPECT_EQ(shrunk.outcome, c.outcome);

        EXPECT_EQ(static_cast<int>(compressor.calls.size()), c.expectedCalls);
        if (c.expectedStep == 0) {
            EXPECT_FALSE(copy.has_value());
            // A step may have written a copy that was then rejected, such as the one of 1200
            // bytes, so the folder shows whether rejected copies are removed.
            EXPECT_TRUE(temporaryFiles().empty());
        } else {
            // A failed ASSERT leaves the whole test, not just this row, which keeps the lines
            // below from reading an empty optional.
            ASSERT_TRUE(copy.has_value());
            EXPECT_EQ(PackingFixtures::readFile(*copy).front(), c.expectedStep);
            EXPECT_EQ(Path::extension(*copy), "pdf");
            EXPECT_TRUE(onlyCopyLeft(*copy));
            // The copy has the source's permission bits; its folder keeps it private.
            EXPECT_EQ(fs::status(*copy).permissions(), fs::status(source).permissions());
            // The mask drops the set-user-ID, set-group-ID and sticky bits, which a folder may
            // inherit or be given by the system. What remains must be exactly read, write and
            // enter for the owner.
            EXPECT_EQ(fs::status(Path::parent(*copy)).permissions() & fs::perms::all,
                      fs::perms::owner_all);
            // Without this the next row would find two folders and onlyCopyLeft, or the check for
            // an empty folder, would fail.
            FileProcessor::release(*copy);
        }
        EXPECT_EQ(fs::file_size(source), static_cast<std::uintmax_t>(c.sourceSize));
    }
}

TEST_F(ShrinkTest, PdfLadderAsksForThePresetThenTheFourImageSettings) {
    const std::string source = scratch_.file("source.pdf");
    PackingFixtures::writeFile(source, std::string(1000, 's'));
    // With every step failing, no step can end the ladder early, so all five settings are asked
    // for. The target of 10 is below the source's 1000 bytes, so the source does not count as
    // fitting either.
    SizedCompressor compressor({fails, fails, fails, fails, fails});
    EXPECT_FALSE(FileProcessor::compressPDF(source, 10, compressor).copy.has_value());
    const std::vector<PdfSettings> expected = {
        PresetPdfSettings{},
        ImagePdfSettings{0.6, 120, 2000},
        ImagePdfSettings{0.5, 100, 1600},
        ImagePdfSettings{0.42, 80, 1300},
        ImagePdfSettings{0.38, 72, 1100},
    };
    // Comparing whole vectors checks the number of calls, their order and each value at once. A
    // change to the ladder's settings has to be repeated in the list above.
    EXPECT_EQ(compressor.calls, expected);
}

// Gives -1 when the file cannot be opened as a PDF, which no expected page count can equal. The
// loader hands over a raw pointer that the caller must delete, hence the unique_ptr.
int pageCount(const std::string& path) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    return document ? document->pages() : -1;
}

TEST_F(ShrinkTest, GhostscriptShrinksAScannedPdfAndKeepsEveryPage) {
    // A name Ghostscript must not read as a switch or an output pattern.
    const std::string source = scratch_.file("-scan %d of @them.pdf");
    const std::string page = PackingFixtures::photoJpeg(1275, 1650, 95);
    PackingFixtures::writeScannedPdf(source, {page, page, page}, 1275, 1650, 3, 150);
    const auto sourceSize = static_cast<std::int64_t>(fs::file_size(source));

    // No compressor is passed, so the call uses its own. With no target, any copy smaller than the
    // source is enough.
    const std::optional<std::string> copy = FileProcessor::compressPDF(source, std::nullopt).copy;

    ASSERT_TRUE(copy.has_value());
    EXPECT_LT(static_cast<std::int64_t>(fs::file_size(*copy)), sourceSize);
    EXPECT_EQ(pageCount(*copy), 3);
    EXPECT_TRUE(onlyCopyLeft(*copy));
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(source)), sourceSize);
}

TEST_F(ShrinkTest, GhostscriptQualityAndImageSizeChangeTheCopy) {
    const std::string source = scratch_.file("scan.pdf");
    PackingFixtures::writeScannedPdf(source, {PackingFixtures::photoJpeg(1275, 1650, 95)}, 1275,
                                     1650, 3, 150);
    GhostscriptPdfCompressor ghostscript;
    // Compresses the same source with the given settings and returns the size of the result. It
    // uses EXPECT because ASSERT returns without a value and does not compile in a function that
    // returns one.
    const auto sizeWith = [&](const ImagePdfSettings& settings) -> std::uintmax_t {
        const std::string copy = scratch_.file("copy.pdf");
        // Empties the file from the previous call, so a compressor that writes nothing cannot pass
        // off the old copy's size as its own.
        PackingFixtures::writeFile(copy, "");
        EXPECT_EQ(ghostscript.compress(source, copy, settings), CompressOutcome::written);
        EXPECT_EQ(pageCount(copy), 1);
        return fs::file_size(copy);
    };
    // The baseline. Each call below changes one value only, so a smaller result can be put down to
    // that value. A limit of 5000 is above the image's longer side of 1650, while 600 is below it.
    const std::uintmax_t fine = sizeWith({0.9, 150, 5000});
    EXPECT_LT(sizeWith({0.3, 150, 5000}), fine);  // the JPEG quality is applied
    EXPECT_LT(sizeWith({0.9, 150, 600}), fine);   // so is the largest image size
}

// Three sources that cannot give a usable copy: a PDF with no pages, plain text named .pdf, and a
// path with no file. Each is tried with and without a target, as the two take different steps.
TEST_F(ShrinkTest, PdfWithoutPagesOrNotAPdfGivesNothing) {
    const std::string empty = scratch_.file("empty.pdf");
    PackingFixtures::writeScannedPdf(empty, {}, 10, 10, 1, 72);
    const std::string text = scratch_.file("text.pdf");
    PackingFixtures::writeFile(text, std::string(50000, 'a'));
    for (const std::string& source : {empty, text, scratch_.file("missing.pdf")}) {
        SCOPED_TRACE(source);
        // A target of 1 is below the size of the text file, so it cannot be turned away merely for
        // being small enough already.
        EXPECT_FALSE(FileProcessor::compressPDF(source, 1).copy.has_value());
        EXPECT_FALSE(FileProcessor::compressPDF(source, std::nullopt).copy.has_value());
    }
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(ShrinkTest, APdfOrPictureWithinTheTargetIsLeftAlone) {
    const std::string pdf = scratch_.file("scan.pdf");
    PackingFixtures::writeScannedPdf(pdf, {PackingFixtures::photoJpeg(600, 800, 95)}, 600, 800, 3,
                                     100);
    const std::string photo = scratch_.file("photo.jpg");
    PackingFixtures::writeFile(photo, PackingFixtures::photoJpeg(1600, 1200, 98));
    for (const std::string& source : {pdf, photo}) {
        SCOPED_TRACE(source);
        const std::string before = PackingFixtures::readFile(source);
        // The target is exactly the source's size, so this tests the limit itself: equal counts as
        // within.
        const auto size = static_cast<std::int64_t>(before.size());
        const FileProcessor::Shrunk shrunk = Path::extension(source) == "pdf"
                                                 ? FileProcessor::compressPDF(source, size)
                                                 : FileProcessor::resizeImage(source, size, 2200, 0.7);
        EXPECT_EQ(shrunk.outcome, FileProcessor::Outcome::fits);
        EXPECT_FALSE(shrunk.copy.has_value());
        // Compares the bytes and not just the size, as a rewrite could keep the length the same.
        EXPECT_EQ(PackingFixtures::readFile(source), before);
        EXPECT_TRUE(temporaryFiles().empty());
    }
}

// One picture with a single differing pixel, and the extension its copy must have.
struct AlphaCase {
    const char* name;
    int alpha;        // every pixel but the first
    int cornerAlpha;  // the first pixel
    const char* extension;
};

// A JPEG has no alpha channel, so a picture goes to JPEG only if no pixel is below 250. Alpha 250
// still counts as opaque, and one pixel at 249 among opaque ones is enough to keep PNG.
TEST_F(ShrinkTest, TransparencyBelowTwoHundredFiftyKeepsPng) {
    const AlphaCase cases[] = {
        {"all at 250", 250, 250, "jpg"},
        {"all opaque with an alpha channel", 255, 255, "jpg"},
        {"one pixel at 249", 255, 249, "png"},
        {"all at 249", 249, 249, "png"},
        {"fully transparent", 0, 0, "png"},
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = scratch_.file("picture.png");
        PackingFixtures::writeRgbaPng(source, 64, 48, c.alpha, c.cornerAlpha);
        const std::optional<std::string> copy =
            FileProcessor::resizeImage(source, std::nullopt, 2200, 0.7).copy;
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(Path::extension(*copy), c.extension);
        EXPECT_EQ(PackingFixtures::imageSize(*copy), (std::pair{64, 48}));
        // The loop writes the next picture to the same source path, but the copies would pile up
        // without this.
        FileProcessor::release(*copy);
    }
}

TEST_F(ShrinkTest, OpaquePngBecomesJpeg) {
    const std::string source = scratch_.file("screen.png");
    PackingFixtures::writeOpaquePng(source, 300, 200);
    // A target of 1 byte cannot be met by a picture, so the call works through its steps and
    // settles for the smallest copy.
    const std::optional<std::string> copy = FileProcessor::resizeImage(source, 1, 2200, 0.7).copy;
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(Path::extension(*copy), "jpg");
}

// Follows one photo through three targets. The second target is computed from the first copy's
// size, so the test does not depend on the exact bytes an encoder version produces.
TEST_F(ShrinkTest, PhotoSteps) {
    const std::string source = scratch_.file("photo.jpg");
    PackingFixtures::writeFile(source, PackingFixtures::photoJpeg(3600, 2400, 98));
    const auto sourceSize = static_cast<std::int64_t>(fs::file_size(source));

    // No target: the first smaller copy, at full size.
    std::optional<std::string> copy = FileProcessor::resizeImage(source, std::nullopt, 2200, 0.7).copy;
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(PackingFixtures::imageSize(*copy), (std::pair{3600, 2400}));
    const auto fullSize = static_cast<std::int64_t>(fs::file_size(*copy));
    EXPECT_LT(fullSize, sourceSize);
    // The last check of this test allows one copy in the temporary folder, so this one and the
    // next must be gone by then.
    FileProcessor::release(*copy);

    // Just under the full-size copy: a later step, scaled down, within the target.
    copy = FileProcessor::resizeImage(source, fullSize - 1, 2200, 0.7).copy;
    ASSERT_TRUE(copy.has_value());
    EXPECT_LE(static_cast<std::int64_t>(fs::file_size(*copy)), fullSize - 1);
    EXPECT_EQ(PackingFixtures::imageSize(*copy).first, 3000);
    FileProcessor::release(*copy);

    // A target nothing meets: the smallest copy, from the last step.
    copy = FileProcessor::resizeImage(source, 1, 2200, 0.7).copy;
    ASSERT_TRUE(copy.has_value());
    // The sides keep their ratio and are rounded: 2400 * 1000 / 3600 is 666.7, which gives 667.
    EXPECT_EQ(PackingFixtures::imageSize(*copy), (std::pair{1000, 667}));
    EXPECT_TRUE(onlyCopyLeft(*copy));
}

TEST_F(ShrinkTest, CopyIsUprightAndCarriesNoMetadata) {
    const std::string source = scratch_.file("portrait.jpg");
    PackingFixtures::writeFile(source, PackingFixtures::photoJpeg(120, 80, 100, 3, 6));
    // Checked first, as the last line would prove nothing if the source had no metadata to lose.
    ASSERT_TRUE(PackingFixtures::imageHasMetadata(source));
    const std::optional<std::string> copy = FileProcessor::resizeImage(source, 1, 2200, 0.7).copy;
    ASSERT_TRUE(copy.has_value());
    // The source is stored as 120 by 80, so the copy's pixels must really be turned. With the
    // metadata gone, nothing is left to tell a viewer to turn them.
    EXPECT_EQ(PackingFixtures::imageSize(*copy), (std::pair{80, 120}));
    EXPECT_FALSE(PackingFixtures::imageHasMetadata(*copy));
}

TEST_F(ShrinkTest, CopyNotSmallerThanTheSourceIsNeverReturned) {
    const std::string source = scratch_.file("small.jpg");
    // A small picture at a low JPEG quality leaves little to save, so encoding it again does not
    // make it smaller.
    PackingFixtures::writeFile(source, PackingFixtures::photoJpeg(200, 150, 20));
    EXPECT_FALSE(FileProcessor::resizeImage(source, std::nullopt, 2200, 0.7).copy.has_value());
    EXPECT_FALSE(FileProcessor::resizeImage(source, 1, 2200, 0.7).copy.has_value());
    EXPECT_TRUE(temporaryFiles().empty());
}

// A copy would hold a single picture, so shrinking such a file would lose the other frames or
// pages.
TEST_F(ShrinkTest, ImagesWithSeveralFramesOrPagesAreNotShrunk) {
    const std::string animation = scratch_.file("moving.gif");
    PackingFixtures::writeAnimatedGif(animation, 200, 150, 3);
    const std::string pages = scratch_.file("pages.tif");
    PackingFixtures::writeMultiPageTiff(pages, 200, 150, 2);
    const std::string singlePage = scratch_.file("page.tif");
    PackingFixtures::writeMultiPageTiff(singlePage, 200, 150, 1);

    EXPECT_FALSE(FileProcessor::resizeImage(animation, 1, 2200, 0.7).copy.has_value());
    EXPECT_FALSE(FileProcessor::resizeImage(pages, 1, 2200, 0.7).copy.has_value());
    // Has to come before the single page is shrunk, because that copy is not released and would be
    // found here.
    EXPECT_TRUE(temporaryFiles().empty());
    // The same kind of file with one page is shrunk.
    EXPECT_TRUE(FileProcessor::resizeImage(singlePage, 1, 2200, 0.7).copy.has_value());
}

TEST_F(ShrinkTest, UnreadableImageGivesNothing) {
    const std::string source = scratch_.file("broken.jpg");
    PackingFixtures::writeFile(source, std::string(4096, 'j'));
    EXPECT_FALSE(FileProcessor::resizeImage(source, 1, 2200, 0.7).copy.has_value());
    EXPECT_FALSE(FileProcessor::resizeImage(scratch_.file("none.jpg"), 1, 2200, 0.7).copy.has_value());
    // A photo cut short: its header reads, its pixels do not all decode.
    const std::string photo = PackingFixtures::photoJpeg(800, 600, 98);
    const std::string truncated = scratch_.file("truncated.jpg");
    // Keeps the first 60 percent of the bytes. A lenient decoder would fill in the rest and give a
    // picture with a blank part, which must not be returned as a good copy.
    PackingFixtures::writeFile(truncated, photo.substr(0, photo.size() * 6 / 10));
    EXPECT_FALSE(FileProcessor::resizeImage(truncated, 1, 2200, 0.7).copy.has_value());
    EXPECT_TRUE(temporaryFiles().empty());
}

// The names end like those of ordinary documents, so only the kind of file can tell them apart.
// Opening a pipe that has no writer blocks, and reading an endless file never reaches an end.
TEST_F(ShrinkTest, SpecialFilesNamedLikeDocumentsAreNeverShrunk) {
    const std::string pipePng = scratch_.file("pipe.png");
    const std::string pipePdf = scratch_.file("pipe.pdf");
    const std::string endlessPng = scratch_.file("zero.png");
    const std::string endlessPdf = scratch_.file("zero.pdf");
    ASSERT_TRUE(TestSupport::makePipe(pipePng) && TestSupport::makePipe(pipePdf));
    ASSERT_TRUE(TestSupport::makeEndlessLink(endlessPng) && TestSupport::makeEndlessLink(endlessPdf));
    for (const std::string& image : {pipePng, endlessPng}) {
        // Two separate checks: the outer one that the call comes back in time, the inner one that
        // it gives no copy. The lambda holds its own copy of the path, so it does not depend on
        // the loop variable.
        EXPECT_TRUE(TestSupport::returnsWithin(
            std::chrono::seconds(30),
            [image] { EXPECT_FALSE(FileProcessor::resizeImage(image, 1, 2200, 0.7).copy); }, {image}))
            << image;
    }
    for (const std::string& pdf : {pipePdf, endlessPdf}) {
        EXPECT_TRUE(TestSupport::returnsWithin(
            std::chrono::seconds(30), [pdf] { EXPECT_FALSE(FileProcessor::compressPDF(pdf, 1).copy); },
            {pdf}))
            << pdf;
    }
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(ShrinkTest, ANameEndingInBracketsIsTheFileItNames) {
    // A name like this once made the decoder read "holiday.jpg" with the option "1".
    PackingFixtures::writeFile(scratch_.file("holiday.jpg"), PackingFixtures::photoJpeg(1200, 800, 95));
    const std::string bracketed = scratch_.file("holiday.jpg[1]");
    // The two files differ in size, so the copy's size tells which one was read: 320 by 200 is
    // this file, while 1200 by 800 would scale to another shape. The contents are PNG although the
    // name does not end in .png.
    PackingFixtures::writeOpaquePng(bracketed, 320, 200);
    const std::optional<std::string> copy = FileProcessor::resizeImage(bracketed, 1, 2200, 0.7).copy;
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(PackingFixtures::imageSize(*copy), (std::pair{320, 200}));
}

TEST_F(ShrinkTest, OnlyPicturesThePictureDecodersReadAreShrunk) {
    // Each would shrink to a far smaller JPEG, had a document decoder or ImageMagick read it.
    const std::string drawing = scratch_.file("drawing.png");
    // The long comment adds 200000 bytes without changing the drawing, so a refusal cannot be
    // explained by the copy not being smaller.
    PackingFixtures::writeFile(drawing,
                        "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300'>"
                        "<rect width='400' height='300' fill='teal'/><!-- " +
                            std::string(200000, 'x') + " --></svg>");
    const std::string bitmap = scratch_.file("scan.bmp");
    PackingFixtures::writeFile(bitmap, PackingFixtures::bitmapBytes(400, 300));
    const std::string document = scratch_.file("letter.png");
    PackingFixtures::writeScannedPdf(document, {PackingFixtures::photoJpeg(400, 300, 98)}, 400, 300, 3, 72);
    for (const std::string& source : {drawing, bitmap, document}) {
        // The drawing and the letter are named .png but hold something else, so a check of the
        // extension alone would let them through.
        EXPECT_FALSE(FileProcessor::resizeImage(source, 1, 2200, 0.7).copy.has_value()) << source;
    }
    EXPECT_TRUE(temporaryFiles().empty());
    // The same pixels as a PNG are shrunk.
    const std::string picture = scratch_.file("scan.png");
    PackingFixtures::writeOpaquePng(picture, 400, 300);
    // Shows that the refusals above come from the file format and not from the picture's size. It
    // runs after the folder check because its copy stays behind.
    EXPECT_TRUE(FileProcessor::resizeImage(picture, 1, 2200, 0.7).copy.has_value());
}

TEST_F(ShrinkTest, APictureDeclaringMorePixelsThanTheCapIsNotShrunk) {
    // 400 megapixels of one grey in a file of a few hundred kilobytes.
    const std::string bomb = scratch_.file("bomb.png");
    // The memory needed to decode follows from the declared sides and not from the file's size:
    // even at one byte a pixel, 20000 by 20000 takes 400 MB.
    PackingFixtures::writeUniformPng(bomb, 20000, 20000);
    EXPECT_FALSE(FileProcessor::resizeImage(bomb, 1, 2200, 0.7).copy.has_value());
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(ShrinkTest, GhostscriptStoppedAtItsTimeOutLeavesNoTemporaryFiles) {
    // Enough scanned pages to keep Ghostscript busy well past its time-out.
    const std::string source = scratch_.file("long scan.pdf");
    const std::string page = PackingFixtures::scannedPageJpeg(1275, 1650, 60);
    PackingFixtures::writeScannedPdf(source, std::vector<std::string>(60, page), 1275, 1650, 3, 150);
    // Placed inside the temporary folder on purpose, so one listing shows both this file and
    // anything the compressor leaves there.
    const std::string copy = scratch_.file("tmp/copy.pdf");
    PackingFixtures::writeFile(copy, "");
    GhostscriptPdfCompressor ghostscript("gs", std::chrono::seconds(1));
    EXPECT_EQ(ghostscript.compress(source, copy, PresetPdfSettings{}), CompressOutcome::stopped);
    // The destination belongs to the caller and stays even when the run is stopped. Anything
    // besides it would be a leftover of the compressor.
    EXPECT_EQ(temporaryFiles(), std::set<std::string>{copy});
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(ChildProcess, PassesArgumentsUntouchedAndReadsOutputAndStatus) {
    ChildProcess::Request request;
    request.program = "/bin/sh";
    // With -c, the first word after the script becomes $0, so "$@" starts at "a b". printf repeats
    // its format for each of the three arguments, which makes spaces, a semicolon or a dollar sign
    // that were interpreted on the way show up in the output.
    request.arguments = {"-c", "printf '%s|' \"$@\"; exit 3", "sh", "a b", "; rm -rf x", "$HOME"};
    request.captureOutput = true;
    const ChildProcess::Result result = ChildProcess::run(request);
    EXPECT_EQ(result.outcome, ChildProcess::Outcome::exited);
    EXPECT_EQ(result.exitStatus, 3);
    // Ending by itself is not enough for success: the outcome is exited, but the status is 3.
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.output, "a b|; rm -rf x|$HOME|");
}

TEST(ChildProcess, StopsAProgramAtItsTimeout) {
    ChildProcess::Request request;
    request.program = "sleep";
    request.arguments = {"600"};
    request.timeout = std::chrono::milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ChildProcess::run(request).outcome, ChildProcess::Outcome::timedOut);
    // A loose limit, so a busy machine does not fail the test, yet far below the 600 seconds the
    // program would sleep if it were not stopped.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(120));

    request.captureOutput = true;  // the same while output is being read
    EXPECT_EQ(ChildProcess::run(request).outcome, ChildProcess::Outcome::timedOut);
}

// Stopping the shell alone would not stop its background sleep, which would carry on under another
// parent. The process number in the file lets the test look for it afterwards.
TEST(ChildProcess, ATimeOutEndsWhatTheProgramStartedToo) {
    const PackingFixtures::ScratchFolder scratch;
    const std::string pidFile = scratch.file("grandchild");
    ChildProcess::Request request;
    request.program = "/bin/sh";
    // The shell starts a grandchild, notes its number, and waits for it past the time-out.
    request.arguments = {"-c", "sleep 600 & echo $! > \"$0\"; wait", pidFile};
    request.timeout = std::chrono::milliseconds(500);
    EXPECT_EQ(ChildProcess::run(request).outcome, ChildProcess::Outcome::timedOut);
    std::ifstream noted(pidFile);
    std::string pid;
    // Ends the test if the shell noted nothing, before stol would throw on an empty string.
    ASSERT_TRUE(std::getline(noted, pid));
    EXPECT_TRUE(TestSupport::processEnded(static_cast<pid_t>(std::stol(pid)))) << pid;
}

TEST(ChildProcess, DescriptorsOfThisProcessDoNotReachTheProgram) {
    // Opened without close-on-exec, as a library might, and far above what the program opens.
    const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    // F_DUPFD gives the lowest free number from 100 up and clears close-on-exec on the duplicate,
    // even though the original has it set. Unless something closes it, this descriptor would
    // therefore pass to a started program.
    const int leaked = ::fcntl(opened, F_DUPFD, 100);
    ::close(opened);
    ASSERT_GE(leaked, 100);
    ChildProcess::Request request;
    request.program = "/bin/sh";
    // /proc/self is the ls process, which inherits what the shell was given, so its listing shows
    // what got through both.
    request.arguments = {"-c", "ls /proc/self/fd"};
    request.captureOutput = true;
    // The duplicate must stay open during this call, so it is closed only afterwards.
    const ChildProcess::Result result = ChildProcess::run(request);
    ::close(leaked);
    ASSERT_TRUE(result.succeeded());
    std::set<std::string> open;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) open.insert(line);
    EXPECT_FALSE(open.contains(std::to_string(leaked))) << result.output;
    // Standard output has to be open for the program to write at all. Finding it shows that the
    // listing was really read, so the missing number above is not just the result of empty output.
    EXPECT_TRUE(open.contains("1"));
}

// Tries a full path and a bare name, as the bare name is first looked up in the search path. Both
// must be reported as a failure to start and not as a program that ran and exited with an error.
TEST(ChildProcess, MissingProgramCannotStart) {
    ChildProcess::Request request;
    request.program = "/nonexistent/program";
    EXPECT_EQ(ChildProcess::run(request).outcome, ChildProcess::Outcome::couldNotStart);
    request.program = "no-such-program-anywhere";
    EXPECT_EQ(ChildProcess::run(request).outcome, ChildProcess::Outcome::couldNotStart);
}

}  // namespace
}  // namespace qv
