#include "platform/SecretStoreLibsecret.h"

#include <libsecret/secret.h>

#include <memory>

namespace qv {
namespace {

// The two attributes that identify an item. Lookups and removals match on them alone (not on
// the schema name libsecret would otherwise add), so a key placed from outside, for example with
// `secret-tool store --label=... service <service> account <account>`, is found and replaced.
const SecretSchema& schema() {
    static const SecretSchema value = [] {
        SecretSchema made{};
        made.name = "com.quorvantel.Secret";
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return value;
}

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// The attribute table of an item. The strings are borrowed from `item`, which outlives it.
std::unique_ptr<GHashTable, HashTableUnref> attributesOf(const SecretItem& item) {
    std::unique_ptr<GHashTable, HashTableUnref> table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"),
                        const_cast<char*>(item.service.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"),
                        const_cast<char*>(item.account.c_str()));
    return table;
}

}  // namespace

bool LibsecretSecretStore::store(const SecretItem& item, std::string_view secret) {
    const auto attributes = attributesOf(item);
    const std::unique_ptr<SecretValue, ValueUnref> value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const std::string label = item.service + " " + item.account;
    GError* raw = nullptr;
    // The service replaces an item with exactly the same attributes, so a reader never finds
    // none. Stored without a schema, the item carries only the two identifying attributes (a
    // schema would add its name as a third), exactly as an item placed from outside does, so
    // that one replaces the other instead of standing beside it.
    const gboolean stored =
        secret_service_store_sync(nullptr, nullptr, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                  label.c_str(), value.get(), nullptr, &raw);
    const std::unique_ptr<GError, ErrorFree> error(raw);
    return stored && !error;
}

std::optional<std::string> LibsecretSecretStore::lookup(const SecretItem& item) {
    const auto attributes = attributesOf(item);
    GError* raw = nullptr;
    const std::unique_ptr<SecretValue, ValueUnref> value(
        secret_password_lookupv_binary_sync(&schema(), attributes.get(), nullptr, &raw));
    const std::unique_ptr<GError, ErrorFree> error(raw);
    if (error || !value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (!bytes) return std::nullopt;
    return std::string(bytes, length);
}

void LibsecretSecretStore::remove(const SecretItem& item) {
    const auto attributes = attributesOf(item);
    GError* raw = nullptr;
    secret_password_clearv_sync(&schema(), attributes.get(), nullptr, &raw);
    const std::unique_ptr<GError, ErrorFree> error(raw);
}

}  // namespace qv
