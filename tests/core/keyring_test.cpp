// The hosted model's key: its rules over a fake secret store, and one real round trip through
// libsecret against a gnome-keyring daemon that the test starts, unlocked, on a private session
// bus, with a private home folder so the user's own keyrings are never touched.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TempTree.h"
#include "fakes/FakeSecretStore.h"
#include "platform/SecretStoreLibsecret.h"
#include "storage/Keychain.h"

extern char** environ;

namespace qv {
namespace {

// Sets or clears ANTHROPIC_API_KEY for one test and restores it afterwards.
class ScopedKeyVariable {
public:
    explicit ScopedKeyVariable(const char* value) {
        if (const char* old = std::getenv(itemName)) saved_ = old;
        if (value) {
            ::setenv(itemName, value, 1);
        } else {
            ::unsetenv(itemName);
        }
    }
    ~ScopedKeyVariable() {
        if (saved_) {
            ::setenv(itemName, saved_->c_str(), 1);
        } else {
            ::unsetenv(itemName);
        }
    }

private:
    static constexpr const char* itemName = "ANTHROPIC_API_KEY";
    std::optional<std::string> saved_;
};

TEST(Keychain, TheKeyIsStoredTrimmedUnderItsFixedIdentity) {
    FakeSecretStore store;
    Keychain::setAPIKey(store, "  sk-ant-123 \n");
    EXPECT_EQ(store.lookup({"com.wendix.mac", "anthropic-api-key"}),
              std::optional<std::string>("sk-ant-123"));
    EXPECT_EQ(Keychain::apiKey(store), std::optional<std::string>("sk-ant-123"));

    Keychain::setAPIKey(store,
                        "\xC2\xA0sk-ant-nbsp\xE2\x80\xA8");  // no-break space, line separator
    EXPECT_EQ(Keychain::apiKey(store), std::optional<std::string>("sk-ant-nbsp"));
}

TEST(Keychain, EmptyOrBlankTextRemovesTheKey) {
    for (const char* blank : {"", "   ", "\t\n\r "}) {
        FakeSecretStore store;
        Keychain::setAPIKey(store, "sk-old");
        Keychain::setAPIKey(store, blank);
        EXPECT_EQ(Keychain::apiKey(store), std::nullopt) << "[" << blank << "]";
        EXPECT_EQ(store.size(), 0u);
    }
}

TEST(Keychain, ReplacingTheKeyIsOneWriteAndARefusedWriteKeepsTheOldKey) {
    FakeSecretStore store;
    Keychain::setAPIKey(store, "sk-first");
    Keychain::setAPIKey(store, "sk-second");
    // No delete before the write: there is never a moment without a key.
    EXPECT_THAT(store.calls(), ::testing::ElementsAre("store", "store"));
    EXPECT_EQ(Keychain::apiKey(store), std::optional<std::string>("sk-second"));

    store.setRefuseWrites(true);
    Keychain::setAPIKey(store, "sk-third");
    EXPECT_EQ(Keychain::apiKey(store), std::optional<std::string>("sk-second"));
}

TEST(Keychain, DeletingWithoutAKeyDoesNothing) {
    FakeSecretStore store;
    Keychain::deleteAPIKey(store);
    EXPECT_EQ(Keychain::apiKey(store), std::nullopt);
    Keychain::setAPIKey(store, "sk");
    Keychain::deleteAPIKey(store);
    EXPECT_EQ(Keychain::apiKey(store), std::nullopt);
}

TEST(Keychain, ResolvingPrefersTheStoredKeyThenTheEnvironment) {
    struct Case {
        std::optional<std::string> stored;
        const char* environment;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, nullptr, std::nullopt},
        {std::nullopt, "", std::nullopt},
        {std::nullopt, "sk-env ", "sk-env "},  // taken unchanged
        {"sk-stored", "sk-env", "sk-stored"},
        {"", "sk-env", "sk-env"},                 // an empty item counts as none
        {"sk-\xff\xfe", "sk-env", "sk-env"},      // so does one that is not UTF-8
        {" sk-spaced ", nullptr, " sk-spaced "},  // read as stored, not trimmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "(unset)");
        FakeSecretStore store;
        if (c.stored) store.plant(Keychain::apiKeyItem(), *c.stored);
        const ScopedKeyVariable variable(c.environment);
        EXPECT_EQ(Keychain::resolveAPIKey(store), c.expected);
    }
}

// --- The real Secret Service -----------------------------------------------------------------

constexpr const char* childVariable = "QV_KEYRING_TEST_SESSION";

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= directories.size()) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const std::string candidate = directories.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The number of items in the session's Secret Service with the key's identity.
int itemsWithTheKeysIdentity(const SecretItem& item) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"),
                        const_cast<char*>(item.service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"),
                        const_cast<char*>(item.account.c_str()));
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    GList* found = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL,
                                              nullptr, nullptr);
    const int count = static_cast<int>(g_list_length(found));
    g_list_free_full(found, g_object_unref);
    g_object_unref(service);
    g_hash_table_unref(attributes);
    return count;
}

TEST(KeyringWithoutService, ReadsGiveNoKeyAndWritesAreRefused) {
    TestSupport::TempTree tree;
    const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> saved =
        previous ? std::optional<std::string>(previous) : std::nullopt;
    // A bus address where nothing listens.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + tree.path("no-bus")).c_str(), 1);
    LibsecretSecretStore store;
    const ScopedKeyVariable variable("sk-env");
    EXPECT_FALSE(store.store(Keychain::apiKeyItem(), "sk-new"));
    EXPECT_EQ(store.lookup(Keychain::apiKeyItem()), std::nullopt);
    Keychain::deleteAPIKey(store);
    EXPECT_EQ(Keychain::resolveAPIKey(store), std::optional<std::string>("sk-env"));
    if (saved) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    } else {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

// Places a key the way `secret-tool store service ... account ...` does: an item of the
// default collection carrying the two identifying attributes and no schema.
bool placeFromOutside(const SecretItem& item, const std::string& key) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"),
                        const_cast<char*>(item.service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"),
                        const_cast<char*>(item.account.c_str()));
    SecretValue* value = secret_value_new(key.c_str(), -1, "text/plain");
    const gboolean stored =
        secret_service_store_sync(nullptr, nullptr, attributes, SECRET_COLLECTION_DEFAULT,
                                  "placed by hand", value, nullptr, nullptr);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    return stored;
}

// Runs inside the private session (see the test below): the whole round trip.
void roundTripInSession() {
    LibsecretSecretStore store;
    const SecretItem& item = Keychain::apiKeyItem();
    Keychain::deleteAPIKey(store);
    ASSERT_EQ(Keychain::apiKey(store), std::nullopt);

    // A key placed from outside is found, and storing replaces it rather than adding beside it.
    ASSERT_TRUE(placeFromOutside(item, "sk-ant-outside"));
    EXPECT_EQ(Keychain::apiKey(store), std::optional<std::string>("sk-ant-outside"));
    Keychain::setAPIKey(store, "sk-ant-replaced");
    EXPECT_EQ(itemsWithTheKeysIdentity(item), 1);
    EXPECT_EQ(Keychain::apiKey(store), std::optional<std::string>("sk-ant-replaced"));
    Keychain::deleteAPIKey(store);
    EXPECT_EQ(itemsWithTheKeysIdentity(item), 0);

    Keychain::setAPIKey(store, "  sk-ant-first\n");
    EXPECT_EQ(Keychain::apiKey(store), std::optional<std::string>("sk-ant-first"));

    Keychain::setAPIKey(store, "sk-ant-second");
    EXPECT_EQ(Keychain::apiKey(store), std::optional<std::string>("sk-ant-second"));
    EXPECT_EQ(itemsWithTheKeysIdentity(item), 1);  // replaced in place, not added beside

    // Bytes that are not UTF-8 come back exactly, and read as no key.
    ASSERT_TRUE(store.store(item, std::string("\xff\x00\xfe", 3)));
    EXPECT_EQ(store.lookup(item), std::optional<std::string>(std::string("\xff\x00\xfe", 3)));
    EXPECT_EQ(Keychain::apiKey(store), std::nullopt);

    Keychain::deleteAPIKey(store);
    EXPECT_EQ(store.lookup(item), std::nullopt);
    EXPECT_EQ(itemsWithTheKeysIdentity(item), 0);
    Keychain::deleteAPIKey(store);  // again, with nothing stored
}

TEST(KeyringRoundTrip, StoresReplacesAndRemovesTheKeyInGnomeKeyring) {
    if (std::getenv(childVariable)) {
        roundTripInSession();
        return;
    }
    if (!onPath("gnome-keyring-daemon") || !onPath("dbus-run-session")) {
        GTEST_SKIP() << "gnome-keyring-daemon or dbus-run-session is not installed";
    }

    TestSupport::TempTree tree;
    const std::string runtime = tree.folder("run");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    std::vector<std::string> environment = {
        "HOME=" + tree.folder("home"),
        "XDG_DATA_HOME=" + tree.folder("home/data"),
        "XDG_CONFIG_HOME=" + tree.folder("home/config"),
        "XDG_RUNTIME_DIR=" + runtime,
        std::string(childVariable) + "=1",
    };
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name == "HOME" || name.starts_with("XDG_") || name.starts_with("DBUS_") ||
            name.starts_with("GNOME_KEYRING") || name == "DISPLAY" || name == "WAYLAND_DISPLAY" ||
            name == childVariable) {
            continue;
        }
        environment.push_back(variable);
    }

    // The daemon creates the login keyring with this password and leaves it unlocked; the
    // test program then runs this test again inside the same private bus.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments = {
        "dbus-run-session",
        "--",
        "/bin/sh",
        "-c",
        "printf %s qv-test-password | gnome-keyring-daemon --unlock --components=secrets "
        ">/dev/null || exit 90; exec \"$0\" --gtest_filter=KeyringRoundTrip.*",
        self};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    ASSERT_EQ(
        ::posix_spawnp(&child, "dbus-run-session", nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the session ended by a signal";
    EXPECT_NE(WEXITSTATUS(status), 90) << "gnome-keyring-daemon did not start";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the round trip failed inside the session";
}

}  // namespace
}  // namespace qv
