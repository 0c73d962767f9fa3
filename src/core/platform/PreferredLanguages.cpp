/*
 * Turns the locale environment into an ordered list of language codes, passing each candidate
 * through one filter that converts it and drops empty results and repeats.
 */
#include "platform/PreferredLanguages.h"

#include <algorithm>
#include <cstdlib>

namespace qv::PreferredLanguages {

std::string codeOfLocale(const std::string& locale) {
    std::string code = locale.substr(0, locale.find_first_of(".@"));
    if (code.empty() || code == "C" || code == "POSIX") return {};
    std::replace(code.begin(), code.end(), '_', '-');
    return code;
}

std::vector<std::string> current() {
    std::vector<std::string> codes;
    const auto add = [&codes](const std::string& locale) {
        const std::string code = codeOfLocale(locale);
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    };
    const char* list = std::getenv("LANGUAGE");
    if (list != nullptr && *list != '\0') {
        std::string remaining(list);
        std::size_t start = 0;
        // The bound includes the end so that `start` passes it only after the last piece: "de:"
        // yields "de", then an empty piece that is dropped.
        while (start <= remaining.size()) {
            const std::size_t colon = std::min(remaining.find(':', start), remaining.size());
            add(remaining.substr(start, colon - start));
            start = colon + 1;
        }
    }
    // The first variable that is set decides alone, so LC_ALL=C adds nothing and LANG is not
    // consulted.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            add(value);
            break;
        }
    }
    return codes;
}

}  // namespace qv::PreferredLanguages
