/*
 * Builds the engine objects in the order their dependencies demand and sets the terms for using
 * the hosted ranker. The settings need the clock, the store needs the opened database, the mover
 * needs the store, and the engine comes last, over the local ranker, settings and secrets. They
 * share one another through shared_ptr, so a setting changed anywhere is what the hosted gate
 * reads at its next call.
 */
#include "services/EngineServices.h"

#include <cstdlib>
#include <string_view>

#include "ranking/HostedLLMSuggester.h"
#include "ranking/RankingWeights.h"
#include "storage/Keychain.h"

namespace qv {
namespace {

// The hosted ranker is asked only when the two best local scores lie closer than this.
constexpr double ambiguityMargin = 0.06;

}  // namespace

bool hostedRerankAvailable() {
    const char* value = std::getenv("WENDIX_HOSTED_RERANK");
    // An unset variable gives null, which must be ruled out before a string_view is built from it.
    // Values such as "true" or "01" count as off.
    return value != nullptr && std::string_view(value) == "1";
}

std::shared_ptr<const RankingEngine> makeEngine(std::shared_ptr<const LocalSuggester> local,
                                                std::shared_ptr<Settings> settings,
                                                std::shared_ptr<SecretStore> secrets) {
    auto hosted = std::make_shared<HostedLLMSuggester>(
        HostedProviderConfig{settings->get(Settings::hostedModel), Keychain::resolveAPIKey(*secrets)});
    // The captured copies keep the settings and secret store alive as long as the engine holds the
    // gate. The tests stop at the first false, so with the switch or the setting off the gate
    // never looks for a key.
    auto useHosted = [settings, secrets] {
        return hostedRerankAvailable() && settings->get(Settings::useHostedLLM) &&
               Keychain::resolveAPIKey(*secrets).has_value() && settings->canUseHostedToday();
    };
    auto onHostedCall = [settings] { settings->recordHostedCall(); };
    return std::make_shared<RankingEngine>(std::move(local), std::move(hosted),
                                           std::move(useHosted), std::move(onHostedCall),
                                           ambiguityMargin);
}

EngineServices EngineServices::open(std::shared_ptr<const Embedder> embedder,
                                    std::shared_ptr<SecretStore> secrets,
                                    std::shared_ptr<const Clock> clock,
                                    std::shared_ptr<const FileSystem> files,
                                    std::chrono::milliseconds filingSettleTime) {
    EngineServices services;
    services.clock = std::move(clock);
    services.secrets = std::move(secrets);
    services.settings = std::make_shared<Settings>(Settings::defaultSettingsPath(), services.clock);
    services.embedder = std::move(embedder);
    // One path serves both the database and the journal folder, which keeps the two side by side.
    const std::string databasePath = Store::defaultDatabaseURL();
    Database::Opened opened = Database::openSettingDamageAside(databasePath);
    services.database = std::move(opened.database);
    // An empty path means nothing was set aside, and `startupProblem` then stays empty.
    if (!opened.setAsideTo.empty()) {
        services.startupProblem =
            opened.keptRows.empty()
                ? "Wendix couldn't read its filing history, so it started a new one. The old "
                  "history was kept as " + opened.setAsideTo + "."
                : "Part of Wendix's filing history was damaged, so it started a new one with "
                  "everything it could still read. The damaged history was kept as " +
                      opened.setAsideTo + ".";
    }
    services.store = std::make_shared<Store>(services.database);
    services.mover = std::make_shared<FileMover>(
        services.store, std::make_shared<FilingJournal>(FilingJournal::folderBeside(databasePath)),
        services.clock, std::move(files), filingSettleTime);
    services.localRanker =
        std::make_shared<LocalSuggester>(services.embedder, RankingWeights{}, services.clock);
    services.engine = makeEngine(services.localRanker, services.settings, services.secrets);
    return services;
}

}  // namespace qv
