#pragma once
// The user's store of secrets (on Linux the Secret Service of the desktop session), reduced to
// what the application needs: one secret per (service, account) identity.
//
// Thread safety: implementations are safe from any thread. No operation throws; a store that
// cannot be reached behaves as an empty store that refuses writes.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The identity of one stored secret.
struct SecretItem {
    std::string service;
    std::string account;
    bool operator==(const SecretItem&) const = default;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Stores `secret` (raw bytes) under the identity, replacing an existing secret of that
    // identity in one step, so that no reader ever finds the identity without a secret.
    // Returns false when the store refused; the earlier secret, if any, then stays.
    virtual bool store(const SecretItem& item, std::string_view secret) = 0;

    // The stored bytes exactly as stored, or absent when there is no such secret or the store
    // cannot be read.
    virtual std::optional<std::string> lookup(const SecretItem& item) = 0;

    // Removes the secrets of the identity; nothing when there is none.
    virtual void remove(const SecretItem& item) = 0;
};

}  // namespace qv
