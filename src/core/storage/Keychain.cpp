#include "storage/Keychain.h"

#include <unicode/uchar.h>

#include <cstdlib>

#include "support/CodePoints.h"
#include "support/Text.h"

namespace qv::Keychain {
namespace {

// White space and line breaks at both ends (Unicode White_Space, so a pasted no-break space or
// line separator goes too).
std::string_view trimmed(std::string_view key) {
    std::size_t start = std::string_view::npos;  // where the first kept character begins
    std::size_t end = 0;                         // where the last kept character ends
    for (std::size_t at = 0; at < key.size();) {
        const Text::CodePoint c = Text::codePointAt(key, at);
        at = c.end;
        if (c.value >= 0 && u_isUWhiteSpace(c.value)) continue;
        if (start == std::string_view::npos) start = c.begin;
        end = c.end;
    }
    if (start == std::string_view::npos) return {};
    return key.substr(start, end - start);
}

}  // namespace

const SecretItem& apiKeyItem() {
    // The service is named for the product people know (support/ProductNames.h).
    static const SecretItem item{"com.wendix.mac", "anthropic-api-key"};
    return item;
}

void setAPIKey(SecretStore& store, std::string_view key) {
    const std::string_view value = trimmed(key);
    if (value.empty()) {
        deleteAPIKey(store);
        return;
    }
    // One replacing write: deleting first would leave a moment with no key, and no key at all
    // when the write is then refused.
    store.store(apiKeyItem(), value);
}

void deleteAPIKey(SecretStore& store) {
    store.remove(apiKeyItem());
}

std::optional<std::string> apiKey(SecretStore& store) {
    auto value = store.lookup(apiKeyItem());
    if (!value || value->empty() || !Text::isValidUtf8(*value)) return std::nullopt;
    return value;
}

std::optional<std::string> resolveAPIKey(SecretStore& store) {
    if (auto stored = apiKey(store)) return stored;
    const char* environment = std::getenv("ANTHROPIC_API_KEY");
    if (environment && environment[0] != '\0') return std::string(environment);
    return std::nullopt;
}

}  // namespace qv::Keychain
