#pragma once
// The engine objects the application owns for its whole run, built in one place: the settings,
// the embedder, the database and store, the file mover with its journal beside the database, the
// on-device ranker and the ranking engine with its hosted gate. main() builds them once; the
// tests build them the same way over a temporary home folder.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "capture/FileMover.h"
#include "platform/SecretStore.h"
#include "ranking/LocalSuggester.h"
#include "ranking/RankingEngine.h"
#include "storage/Database.h"
#include "storage/Settings.h"
#include "storage/Store.h"
#include "support/Clock.h"
#include "text/Embedder.h"

namespace qv {

struct EngineServices {
    std::shared_ptr<Settings> settings;
    std::shared_ptr<const Embedder> embedder;
    std::shared_ptr<Database> database;
    std::shared_ptr<Store> store;
    std::shared_ptr<FileMover> mover;
    std::shared_ptr<const LocalSuggester> localRanker;
    std::shared_ptr<const RankingEngine> engine;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<const Clock> clock;
    // What opening had to do that the user must be told, once, as the application starts: the
    // history that was damaged and set aside, and whether anything of it could be read into the
    // new one. None when the database opened as it was.
    std::optional<std::string> startupProblem;

    // Settings at `Settings::defaultSettingsPath()`, the database at `Store::defaultDatabaseURL()`
    // (created and migrated), and the services over them; the mover moves items through
    // `files` and files a document once it has gone unwritten for `filingSettleTime`. A damaged
    // database is set aside and a new one made with what can still be read of it
    // (Database::openSettingDamageAside), which `startupProblem` tells. Throws Database::DBError when the database cannot be opened for
    // any other reason (nothing of it is changed then); the application cannot run without it.
    static EngineServices open(
        std::shared_ptr<const Embedder> embedder, std::shared_ptr<SecretStore> secrets,
        std::shared_ptr<const Clock> clock,
        std::shared_ptr<const FileSystem> files = FileSystem::local(),
        std::chrono::milliseconds filingSettleTime = FileMover::settleTime);
};

// True only when the environment variable WENDIX_HOSTED_RERANK is exactly "1"; read at each call.
bool hostedRerankAvailable();

// The one ranking engine: the on-device ranker, the hosted ranker configured with the hosted
// model setting and the key found now (a key stored later is used after the next launch), the
// hosted gate (the switch above, the `useHostedLLM` setting, a key found at the time of asking,
// the daily budget; in this order), a hook that counts each hosted call, and a margin of 0.06.
// The gate and the hook run on the work queue and touch only the settings, the environment and
// the secret store.
std::shared_ptr<const RankingEngine> makeEngine(std::shared_ptr<const LocalSuggester> local,
                                                std::shared_ptr<Settings> settings,
                                                std::shared_ptr<SecretStore> secrets);

}  // namespace qv
