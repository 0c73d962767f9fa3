#include "platform/TextRecognizer.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/FileChecks.h"
#include "platform/FileSystem.h"
#include "support/Path.h"

namespace qv::TextRecognizer {

namespace {

// Lines whose mean confidence is below this are mostly texture read as letters.
constexpr float minLineConfidence = 50.0F;
// Tesseract's heuristics expect a resolution; images carry none that can be trusted.
constexpr int assumedResolution = 300;

// Model file names and the language codes they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> modelLanguages = {{
    {"ara", "ar"}, {"ces", "cs"}, {"chi_sim", "zh-Hans"}, {"chi_tra", "zh-Hant"}, {"dan", "da"},
    {"deu", "de"}, {"ell", "el"}, {"eng", "en"},          {"fin", "fi"},          {"fra", "fr"},
    {"heb", "he"}, {"hin", "hi"}, {"hun", "hu"},          {"ita", "it"},          {"jpn", "ja"},
    {"kor", "ko"}, {"nld", "nl"}, {"nor", "no"},          {"pol", "pl"},          {"por", "pt"},
    {"ron", "ro"}, {"rus", "ru"}, {"spa", "es"},          {"swe", "sv"},          {"tur", "tr"},
    {"ukr", "uk"},
}};

std::string codeForModel(std::string_view model) {
    for (const auto& [file, code] : modelLanguages) {
        if (file == model) return std::string(code);
    }
    return std::string(model);
}

// The model of a code, exactly ("zh-Hant") or by its language alone ("en-US" -> "eng").
std::string modelForCode(std::string_view code) {
    const std::string_view language = code.substr(0, code.find('-'));
    for (const std::string_view wanted : {code, language}) {
        for (const auto& [file, known] : modelLanguages) {
            if (known == wanted) return std::string(file);
        }
    }
    return std::string(code);
}

bool isModel(const DirectoryEntry& entry) {
    return Path::extension(entry.name) == "traineddata";
}

// The folder holding the models: $TESSDATA_PREFIX when it holds any, else the system's.
std::optional<std::string> modelFolder() {
    std::vector<std::string> candidates;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0')
        candidates.emplace_back(prefix);
    candidates.emplace_back("/usr/share/tesseract-ocr/5/tessdata");
    candidates.emplace_back("/usr/share/tessdata");
    for (const std::string& folder : candidates) {
        if (FileChecks::exists(Path::appending(folder, "eng.traineddata"))) return folder;
        const auto entries = FileSystem::local()->list(folder);
        if (entries && std::any_of(entries->begin(), entries->end(), isModel)) return folder;
    }
    return std::nullopt;
}

std::vector<std::string> installedModels(const std::string& folder) {
    std::vector<std::string> models;
    const auto entries = FileSystem::local()->list(folder);
    if (!entries) return models;
    for (const DirectoryEntry& entry : *entries) {
        if (!isModel(entry)) continue;
        std::string model = Path::removingExtension(entry.name);
        // Orientation and equation models recognise no language.
        if (model != "osd" && model != "equ") models.push_back(std::move(model));
    }
    std::sort(models.begin(), models.end());
    return models;
}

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
    const std::optional<std::string> folder = modelFolder();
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

int imageSide(RecognitionLevel level) {
    return level == RecognitionLevel::fast ? 2000 : 6000;
}

std::vector<std::string> supportedLanguages() {
    std::vector<std::string> codes;
    if (const auto folder = modelFolder()) {
        for (const std::string& model : installedModels(*folder))
            codes.push_back(codeForModel(model));
    }
    return codes;
}

std::vector<RecognizedLine> recognize(const GrayImage& image,
                                      const std::vector<std::string>& languages,
                                      std::chrono::milliseconds budget) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return {};
    }
    const std::optional<std::string> folder = modelFolder();
    if (!folder) return {};
    const std::vector<std::string> installed = installedModels(*folder);
    std::string models;
    for (const std::string& code : languages) {
        const std::string model = modelForCode(code);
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
