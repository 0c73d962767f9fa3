/*
 * Finds the model folder, lists the models in it and translates between model names and language
 * codes through one table. The folder is looked up anew on each request, so a changed environment
 * or newly installed models show at once. A name missing from the table passes through unchanged
 * in both directions.
 */
#include "platform/RecognitionModels.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "platform/FileChecks.h"
#include "platform/FileSystem.h"
#include "support/Path.h"

namespace qv::RecognitionModels {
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

// A model outside the table keeps its file name as its code, and modelForCode turns that code back
// into the same name.
std::string codeForModel(std::string_view model) {
    for (const auto& [file, code] : modelLanguages) {
        if (file == model) return std::string(code);
    }
    return std::string(model);
}

bool isModel(const DirectoryEntry& entry) {
    return Path::extension(entry.name) == "traineddata";
}

}  // namespace

std::optional<std::string> folder() {
    std::vector<std::string> candidates;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != '\0')
        candidates.emplace_back(prefix);
    // Order is precedence: the environment's folder is tried before these two, and the first that
    // holds a model wins.
    candidates.emplace_back("/usr/share/tesseract-ocr/5/tessdata");
    candidates.emplace_back("/usr/share/tessdata");
    for (const std::string& candidate : candidates) {
        // The English model is tested first because one existence check then spares listing the
        // folder.
        if (FileChecks::exists(Path::appending(candidate, "eng.traineddata"))) return candidate;
        const auto entries = FileSystem::local()->list(candidate);
        // A folder that cannot be listed is passed over like one without models.
        if (entries && std::any_of(entries->begin(), entries->end(), isModel)) return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> installed(const std::string& folder) {
    std::vector<std::string> models;
    const auto entries = FileSystem::local()->list(folder);
    if (!entries) return models;
    for (const DirectoryEntry& entry : *entries) {
        if (!isModel(entry)) continue;
        std::string model = Path::removingExtension(entry.name);
        // Orientation and equation models recognise no language.
        if (model != "osd" && model != "equ") models.push_back(std::move(model));
    }
    // Sorting makes the result independent of the order in which the folder is listed.
    std::sort(models.begin(), models.end());
    return models;
}

std::string modelForCode(std::string_view code) {
    const std::string_view language = code.substr(0, code.find('-'));
    // The full code goes first, so "zh-Hant" finds "chi_tra". "en-US" matches nothing until its
    // "en" is tried, and "zh-TW" matches neither way, as the table has no plain "zh", so it is
    // returned as given.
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

}  // namespace qv::RecognitionModels
