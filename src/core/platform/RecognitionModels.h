#pragma once
// The installed text-recognition models (tesseract's ".traineddata" files) and the language
// codes they stand for. Only lists the models' folder; loads nothing, so the application can
// choose its recognition languages without the recogniser. Safe from any thread; nothing throws.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::RecognitionModels {

// The folder holding the models: $TESSDATA_PREFIX when it holds any, else the system's; none
// when no folder holds a model.
std::optional<std::string> folder();

// The language models in `folder` by file name without extension, sorted; orientation and
// equation models are left out.
std::vector<std::string> installed(const std::string& folder);

// The model of a language code, exactly ("zh-Hant") or by its language alone ("en-US" -> "eng");
// an unknown code stands for itself.
std::string modelForCode(std::string_view code);

// The languages of the installed models as language codes ("en", "de", "zh-Hans"), ordered by
// the models' file names; empty when no model is installed.
std::vector<std::string> supportedLanguages();

}  // namespace qv::RecognitionModels
