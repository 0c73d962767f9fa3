#include "platform/RecognitionModels.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace qv::recognitionModels {
namespace {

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

}  // namespace

std::optional<std::filesystem::path> folder() {
    std::vector<std::filesystem::path> candidates;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0')
        candidates.emplace_back(prefix);
    candidates.emplace_back("/usr/share/tesseract-ocr/5/tessdata");
    candidates.emplace_back("/usr/share/tessdata");
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::exists(candidate / "eng.traineddata", error)) return candidate;
        for (const auto& entry : std::filesystem::directory_iterator(candidate, error)) {
            if (entry.path().extension() == ".traineddata") return candidate;
        }
    }
    return std::nullopt;
}

std::vector<std::string> installed(const std::filesystem::path& folder) {
    std::vector<std::string> models;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".traineddata") continue;
        const std::string model = entry.path().stem().string();
        // Orientation and equation models recognise no language.
        if (model != "osd" && model != "equ") models.push_back(model);
    }
    std::sort(models.begin(), models.end());
    return models;
}

std::string modelForCode(std::string_view code) {
    const std::string_view language = code.substr(0, code.find('-'));
    for (const std::string_view wanted : {code, language}) {
        for (const auto& [file, known] : modelLanguages) {
            if (known == wanted) return std::string(file);
        }
    }
    return std::string(code);
}

std::vector<std::string> supportedLanguages() {
    std::vector<std::string> codes;
    if (const auto models = folder()) {
        for (const std::string& model : installed(*models)) codes.push_back(codeForModel(model));
    }
    return codes;
}

}  // namespace qv::recognitionModels
