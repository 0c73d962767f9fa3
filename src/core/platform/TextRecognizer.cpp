#include "platform/TextRecognizer.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/RecognitionModels.h"

namespace qv::TextRecognizer {

namespace {

// Lines whose mean confidence is below this are mostly texture read as letters.
constexpr float minLineConfidence = 50.0F;
// Tesseract's heuristics expect a resolution; images carry none that can be trusted.
constexpr int assumedResolution = 300;

// OpenMP reads OMP_THREAD_LIMIT only when its runtime loads, which is before any code of ours
// runs, since the recogniser is linked in; setting the variable now would change nothing and
// would race with other threads reading the environment. Instead the calling thread's parallel
// regions are made inactive, so they run on this thread alone.
void limitToOneThread() {
    using SetLevels = void (*)(int);
    if (void* symbol = ::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")) {
        reinterpret_cast<SetLevels>(symbol)(0);
    }
}

struct Recognizer {
    std::string languages;  // the models joined by "+", as loaded
    std::unique_ptr<tesseract::TessBaseAPI> api;
};

// The calling thread's recogniser for `models`, loaded when needed; null when it cannot load.
tesseract::TessBaseAPI* recognizerFor(const std::string& models) {
    thread_local Recognizer recognizer;
    if (recognizer.api && recognizer.languages == models) return recognizer.api.get();
    recognizer = {};
    const std::optional<std::string> folder = RecognitionModels::folder();
    if (!folder) return nullptr;
    limitToOneThread();
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Tesseract writes progress and warnings to standard error unless told otherwise.
    api->SetVariable("debug_file", "/dev/null");
    if (api->Init(folder->c_str(), models.c_str(), tesseract::OEM_DEFAULT) != 0) return nullptr;
    api->SetPageSegMode(tesseract::PSM_AUTO);
    recognizer = {models, std::move(api)};
    return recognizer.api.get();
}

std::string trimmedLineText(const char* raw) {
    std::string text(raw == nullptr ? "" : raw);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

std::vector<RecognizedLine> recognize(const GrayImage& image,
                                      const std::vector<std::string>& languages,
                                      std::chrono::milliseconds budget) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return {};
    }
    const std::optional<std::string> folder = RecognitionModels::folder();
    if (!folder) return {};
    const std::vector<std::string> installed = RecognitionModels::installed(*folder);
    std::string models;
    for (const std::string& code : languages) {
        const std::string model = RecognitionModels::modelForCode(code);
        if (std::find(installed.begin(), installed.end(), model) == installed.end()) continue;
        if (!models.empty()) models += '+';
        models += model;
    }
    if (models.empty()) return {};
    tesseract::TessBaseAPI* api = recognizerFor(models);
    if (api == nullptr) return {};

    api->SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
    api->SetSourceResolution(assumedResolution);
    tesseract::ETEXT_DESC monitor;
    monitor.set_deadline_msecs(
        static_cast<std::int32_t>(std::max<std::int64_t>(1, budget.count())));
    // A recognition stopped by its deadline still leaves the lines it finished.
    api->Recognize(&monitor);

    std::vector<RecognizedLine> lines;
    const std::unique_ptr<tesseract::ResultIterator> line(api->GetIterator());
    if (line) {
        const auto height = static_cast<double>(image.height);
        do {
            if (line->Empty(tesseract::RIL_TEXTLINE) ||
                line->Confidence(tesseract::RIL_TEXTLINE) < minLineConfidence) {
                continue;
            }
            const std::unique_ptr<char[]> raw(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
            std::string text = trimmedLineText(raw.get());
            int left = 0, top = 0, right = 0, bottom = 0;
            if (text.empty() ||
                !line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            lines.push_back({std::move(text), (bottom - top) / height, 1.0 - bottom / height});
        } while (line->Next(tesseract::RIL_TEXTLINE));
    }
    api->Clear();
    return lines;
}

}  // namespace qv::TextRecognizer
