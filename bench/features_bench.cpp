// Time to read the features of three typical downloads: a 20-page text PDF (goal: 30 ms median),
// a 12-megapixel photo with some text, and a 300-dpi scanned A4 page; and the accurate title
// reading of the last two. Each benchmark reports the median of its repetitions.
// The PDF's text is also read the same way in this process (PdfTextInThisProcess) and through the
// confined reading process as the application does, back to back (PdfTextInReadingProcess) and
// one document at a time (...OneByOne): the difference is what the reading process costs a
// normal document (goal: at most 30 ms).

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "capture/FeatureExtractor.h"
#include "core/features_fixtures.h"
#include "platform/PdfText.h"
#include "platform/Vips.h"
#include "text/Embedder.h"

namespace {

// A private folder for the generated files, removed when the program ends.
const std::filesystem::path& folder() {
    static const qv::BenchSupport::BenchFolder made("qv-features-bench");
    return made.path();
}

// A 20-page letter-and-table document with about 45 lines per page.
std::string twentyPagePdf() {
    const std::string path = (folder() / "Annual Statement 2024.pdf").string();
    std::vector<std::vector<std::string>> pages;
    for (int page = 1; page <= 20; ++page) {
        std::vector<std::string> lines = {
            "Harbour Mutual Bank - Annual Statement 2024 - page " + std::to_string(page),
            "Mr Alan Pritchard, 41 Cedar Close, Bristol BS6 5TL"};
        for (int line = 0; line < 43; ++line) {
            lines.push_back(std::to_string(1 + line % 28) +
                            " May 2024  Card payment Tesco Stores 3107  " +
                            std::to_string(10 + line) + ".20  balance 2,286.98");
        }
        pages.push_back(std::move(lines));
    }
    if (!qv::TestSupport::writeFile(path, qv::TestSupport::pdfWithPages(pages))) std::abort();
    return path;
}

// Saves `image` as `path` (type from the extension) and releases it.
void save(VipsImage* image, const std::string& path, int quality) {
    const int failed = path.ends_with(".jpg")
                           ? vips_jpegsave(image, path.c_str(), "Q", quality, nullptr)
                           : vips_pngsave(image, path.c_str(), nullptr);
    g_object_unref(image);
    if (failed != 0) std::abort();
}

VipsImage* renderedText(const char* markup, int dpi, int width) {
    VipsImage* text = nullptr;
    VipsImage* inverted = nullptr;
    if (vips_text(&text, markup, "dpi", dpi, "width", width, "font", "Noto Sans", nullptr) != 0 ||
        vips_invert(text, &inverted, nullptr) != 0) {
        std::abort();
    }
    g_object_unref(text);
    return inverted;
}

// A 4000 x 3000 noisy "photo" with a sign of text in the middle, saved as JPEG.
std::string twelveMegapixelPhoto() {
    const std::string path = (folder() / "IMG_20240614_101512.jpg").string();
    VipsImage* noise = nullptr;
    VipsImage* smooth = nullptr;
    VipsImage* sign =
        renderedText("<span size='40000'>OPEN HOUSE\nSaturday 10 to 4</span>", 300, 2400);
    VipsImage* photo = nullptr;
    if (vips_gaussnoise(&noise, 4000, 3000, "mean", 110.0, "sigma", 40.0, nullptr) != 0 ||
        vips_gaussblur(noise, &smooth, 3.0, nullptr) != 0 ||
        vips_insert(smooth, sign, &photo, 800, 1000, nullptr) != 0) {
        std::abort();
    }
    g_object_unref(noise);
    g_object_unref(smooth);
    g_object_unref(sign);
    VipsImage* bytes = nullptr;
    if (vips_cast_uchar(photo, &bytes, nullptr) != 0) std::abort();
    g_object_unref(photo);
    save(bytes, path, 90);
    return path;
}

// An A4 page at 300 dpi (2480 x 3508) with a heading and about 40 lines of 11-point text.
std::string scannedA4Page() {
    const std::string path = (folder() / "scan0001.png").string();
    std::string markup = "<span size='20000'>Tenancy Agreement</span>\n<span size='11000'>";
    for (int line = 0; line < 40; ++line) {
        markup += "The tenant shall pay the rent of 1,150 pounds on the first day of each month.\n";
    }
    markup += "</span>";
    VipsImage* text = renderedText(markup.c_str(), 300, 2100);
    VipsImage* page = nullptr;
    double white[] = {255.0};
    VipsArrayDouble* background = vips_array_double_new(white, 1);
    if (vips_embed(text, &page, 190, 200, 2480, 3508, "extend", VIPS_EXTEND_BACKGROUND,
                   "background", background, nullptr) != 0) {
        std::abort();
    }
    vips_area_unref(VIPS_AREA(background));
    g_object_unref(text);
    save(page, path, 0);
    return path;
}

struct Files {
    std::string pdf;
    std::string photo;
    std::string scan;
};

const Files& files() {
    static const Files made = [] {
        if (!qv::VipsLibrary::ensureStarted()) std::abort();
        return Files{twentyPagePdf(), twelveMegapixelPhoto(), scannedA4Page()};
    }();
    return made;
}

void readFeatures(benchmark::State& state, const std::string& path) {
    // The recognition models and the word lists load once per process, as in the application.
    benchmark::DoNotOptimize(qv::FeatureExtractor::features(path, 2000));
    std::size_t characters = 0;
    for (auto _ : state) {
        const qv::FileFeatures features = qv::FeatureExtractor::features(path, 2000);
        characters = features.textSnippet.size();
        benchmark::DoNotOptimize(features);
    }
    state.counters["snippet_bytes"] = static_cast<double>(characters);
}

void readTitle(benchmark::State& state, const std::string& path) {
    benchmark::DoNotOptimize(qv::FeatureExtractor::imageTitle(path));
    for (auto _ : state) benchmark::DoNotOptimize(qv::FeatureExtractor::imageTitle(path));
}

void BM_FeaturesOf20PageTextPdf(benchmark::State& state) {
    readFeatures(state, files().pdf);
}
void BM_PdfTextInReadingProcess(benchmark::State& state) {
    const std::string& path = files().pdf;
    for (auto _ : state) benchmark::DoNotOptimize(qv::FeatureExtractor::pdfText(path, 2000));
}

// The same with a pause before each document, as downloads arrive: the reading process has its
// next worker ready.
void BM_PdfTextInReadingProcessOneByOne(benchmark::State& state) {
    const std::string& path = files().pdf;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        benchmark::DoNotOptimize(qv::FeatureExtractor::pdfText(path, 2000));
    }
}

// The first two pages' text read by poppler in this process, as before the reading process.
void BM_PdfTextInThisProcess(benchmark::State& state) {
    const std::string& path = files().pdf;
    for (auto _ : state) {
        const std::optional<qv::PdfDocument> document = qv::PdfDocument::open(path);
        std::string collected;
        for (int page = 0; document && page < 2; ++page) {
            if (const std::optional<std::string> text = document->pageText(page)) {
                collected += *text + '\n';
            }
        }
        benchmark::DoNotOptimize(qv::Embedder::normalize(collected, 2000));
    }
}

void BM_FeaturesOf12MegapixelPhoto(benchmark::State& state) {
    readFeatures(state, files().photo);
}
void BM_FeaturesOfScannedA4Page(benchmark::State& state) {
    readFeatures(state, files().scan);
}
void BM_TitleOf12MegapixelPhoto(benchmark::State& state) {
    readTitle(state, files().photo);
}
void BM_TitleOfScannedA4Page(benchmark::State& state) {
    readTitle(state, files().scan);
}

// Recognition takes seconds: one iteration per repetition.
void slowRuns(benchmark::internal::Benchmark* runs) {
    runs->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_FeaturesOf20PageTextPdf)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PdfTextInReadingProcess)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PdfTextInReadingProcessOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PdfTextInThisProcess)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FeaturesOf12MegapixelPhoto)->Apply(slowRuns);
BENCHMARK(BM_FeaturesOfScannedA4Page)->Apply(slowRuns);
BENCHMARK(BM_TitleOf12MegapixelPhoto)->Apply(slowRuns);
BENCHMARK(BM_TitleOfScannedA4Page)->Apply(slowRuns);

}  // namespace
