#pragma once
// The secret store over the desktop's Secret Service (gnome-keyring, KWallet's Secret Service
// interface, KeePassXC, ...) through libsecret, in the default collection.
//
// An item is identified by its attributes "service" and "account" alone, and carries no others,
// so items placed by other tools under the same two attributes are found, replaced and removed
// too; storing replaces the item with the same attributes in place. Every call is synchronous and
// may wait on the session bus (and on the user, when the collection must be unlocked).
// Without a session bus or a Secret Service, reads give absent and writes are refused.
//
// Thread safety: any thread; libsecret serialises its own use of the bus connection.

#include "platform/SecretStore.h"

namespace qv {

class LibsecretSecretStore final : public SecretStore {
public:
    LibsecretSecretStore() = default;

    bool store(const SecretItem& item, std::string_view secret) override;
    std::optional<std::string> lookup(const SecretItem& item) override;
    void remove(const SecretItem& item) override;
};

}  // namespace qv
