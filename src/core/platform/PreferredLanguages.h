#pragma once
// The user's preferred languages, most preferred first, as language codes with an optional
// region ("en-AU", "de"). Read from the locale environment: LANGUAGE (a colon-separated list)
// first, then LC_ALL, LC_MESSAGES and LANG. The C and POSIX locales name no language.
// Safe from any thread; nothing throws.

#include <string>
#include <vector>

namespace qv::PreferredLanguages {

// The codes in order of preference, each once; empty when the environment names none.
std::vector<std::string> current();

// One locale name ("en_AU.UTF-8@euro") as a language code ("en-AU"); empty for C and POSIX.
std::string codeOfLocale(const std::string& locale);

}  // namespace qv::PreferredLanguages
