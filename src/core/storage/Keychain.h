#pragma once
// The API key of the hosted ranking model: kept as one secret of the user's secret store, with
// the environment variable ANTHROPIC_API_KEY as the fallback. The key is never written anywhere
// else and never logged.
//
// The secret's identity is service "com.wendix.mac", account "anthropic-api-key"; its value is
// the key's UTF-8 bytes.
//
// Thread safety: stateless; safe from any thread as far as the given store is. Nothing throws.

#include <optional>
#include <string>
#include <string_view>

#include "platform/SecretStore.h"

namespace qv::Keychain {

// The identity under which the key is kept.
const SecretItem& apiKeyItem();

// Stores the key trimmed of white space and line breaks at both ends, replacing a stored key in
// one step; an empty result removes the stored key instead. Failures are not reported.
void setAPIKey(SecretStore& store, std::string_view key);

// Removes the stored key; nothing when there is none.
void deleteAPIKey(SecretStore& store);

// The stored key as stored (not trimmed); absent when there is none, when it is empty or when
// its bytes are not valid UTF-8.
std::optional<std::string> apiKey(SecretStore& store);

// The key to use: the stored key, else a non-empty ANTHROPIC_API_KEY unchanged, else absent.
std::optional<std::string> resolveAPIKey(SecretStore& store);

}  // namespace qv::Keychain
