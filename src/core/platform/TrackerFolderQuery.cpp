/*
 * Finds folders by name through SPARQL queries to the desktop's file index. The query text is
 * built from the criteria's shape and the values are bound to it afterwards, so the code building
 * the text and the code binding it must agree on parameter names. A started query works on its own
 * thread and shares its state with the handle given to the caller and with the task that delivers
 * the answer. Cancellation is checked both before that task is queued and when it runs.
 */
#include "platform/TrackerFolderQuery.h"

#include <libtracker-sparql/tracker-sparql.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "platform/GObjectPtr.h"

namespace qv {
namespace {

constexpr const char* minerService = "org.freedesktop.Tracker3.Miner.Files";

// A folder is a file-system object interpreted as nfo:Folder, as the file miner stores it.
constexpr const char* folderPattern =
    "GRAPH tracker:FileSystem { "
    "?file a nfo:FileDataObject ; nie:url ?url ; nfo:fileName ?name ; nie:interpretedAs ?folder . "
    "?folder a nfo:Folder . } ";

// Text folded the same way on both sides of a comparison: no diacritics, lower case.
std::string folded(const std::string& expression) {
    // Takes a variable or a parameter alike: "?name" becomes LCASE(tracker:unaccent(?name)).
    return "LCASE(tracker:unaccent(" + expression + "))";
}

// The name without its leading ~, which only the query text carries: index 0 is bound as word0 and
// written as ~word0. Building and binding both call this, so they cannot drift apart.
std::string wordParameter(std::size_t index) {
    return "word" + std::to_string(index);
}

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// The local path of a file URL, or empty for anything else.
std::string pathOfURL(const char* url) {
    if (url == nullptr) return {};
    gchar* path = g_filename_from_uri(url, nullptr, nullptr);
    if (path == nullptr) return {};
    std::string out(path);
    g_free(path);
    return out;
}

// Runs the query synchronously; an error gives the paths read so far.
std::vector<std::string> runQuery(TrackerSparqlConnection* connection,
                                  const FolderNameCriteria& criteria, std::size_t maxResults,
                                  GCancellable* cancellable) {
    std::vector<std::string> paths;
    const std::string text = TrackerFolderQuery::queryText(criteria, maxResults);
    GError* rawError = nullptr;
    GObjectPtr<TrackerSparqlStatement> statement(tracker_sparql_connection_query_statement(
        connection, text.c_str(), cancellable, &rawError));
    // Owns the error, if there is one, so each return below frees it; success is judged by the
    // statement pointer.
    ErrorPtr error(rawError);
    if (!statement) return paths;
    // The text contains ~exact only under this same condition.
    if (criteria.exactName) {
        tracker_sparql_statement_bind_string(statement.get(), "exact", criteria.exactName->c_str());
    }
    for (std::size_t i = 0; i < criteria.words.size(); ++i) {
        tracker_sparql_statement_bind_string(statement.get(), wordParameter(i).c_str(),
                                             criteria.words[i].c_str());
    }
    // GLib-style calls need the error pointer to be null on entry, and the earlier error already
    // belongs to `error`.
    rawError = nullptr;
    GObjectPtr<TrackerSparqlCursor> cursor(
        tracker_sparql_statement_execute(statement.get(), cancellable, &rawError));
    error.reset(rawError);
    if (!cursor) return paths;
    // The count is tested first, so no further row is fetched once the limit is reached. A false
    // from the cursor means the end, an error or a cancellation, and all three end the loop alike.
    while (paths.size() < maxResults &&
           tracker_sparql_cursor_next(cursor.get(), cancellable, nullptr)) {
        std::string path = pathOfURL(tracker_sparql_cursor_get_string(cursor.get(), 0, nullptr));
        if (!path.empty()) paths.push_back(std::move(path));
    }
    tracker_sparql_cursor_close(cursor.get());
    return paths;
}

// Shared by a run, its thread and the delivery task.
struct RunState {
    FolderNameQuery::Finished finished;
    // Atomic because the run's destructor sets it while the worker may be reading it.
    std::atomic<bool> cancelled{false};
    // Handed to the worker's Tracker calls, so that cancelling can interrupt one that is waiting.
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
};

// The handle `start` returns; destroying it cancels the query. The state is shared rather than
// owned, so a delivery task still queued after the handle is gone finds the flag intact.
class TrackerRun final : public FolderQueryRun {
public:
    explicit TrackerRun(std::shared_ptr<RunState> state) : state_(std::move(state)) {}
    ~TrackerRun() override {
        // The flag goes up before the cancel, so a worker woken by it already sees the flag and
        // schedules nothing. The join then waits for the worker to end; destroying a std::thread
        // that is still joinable would terminate the process.
        state_->cancelled = true;
        g_cancellable_cancel(state_->cancellable.get());
        if (worker_.joinable()) worker_.join();
    }
    void launch(std::thread worker) { worker_ = std::move(worker); }

private:
    std::shared_ptr<RunState> state_;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<TrackerFolderQuery> TrackerFolderQuery::connectToFileIndex(Scheduler& scheduler) {
    GError* rawError = nullptr;
    TrackerSparqlConnection* connection =
        tracker_sparql_connection_bus_new(minerService, nullptr, nullptr, &rawError);
    ErrorPtr error(rawError);
    if (connection == nullptr) return nullptr;
    auto query = std::make_unique<TrackerFolderQuery>(connection, scheduler);
    // The query took its own reference, so the one received from the bus call is dropped here.
    g_object_unref(connection);
    // A connection object can exist without anyone behind it: ask one small question.
    rawError = nullptr;
    GObjectPtr<TrackerSparqlCursor> cursor(tracker_sparql_connection_query(
        query->connection_, "SELECT ?f WHERE { ?f a nfo:FileDataObject } LIMIT 1", nullptr,
        &rawError));
    error.reset(rawError);
    if (!cursor) return nullptr;
    // Whether a row comes back does not matter: an empty index answers without an error and counts
    // as present.
    tracker_sparql_cursor_next(cursor.get(), nullptr, &rawError);
    error.reset(rawError);
    tracker_sparql_cursor_close(cursor.get());
    if (error) return nullptr;
    return query;
}

TrackerFolderQuery::TrackerFolderQuery(TrackerSparqlConnection* connection, Scheduler& scheduler)
    : connection_(TRACKER_SPARQL_CONNECTION(g_object_ref(connection))), scheduler_(scheduler) {}

// Drops only this object's reference; a worker still running holds another one.
TrackerFolderQuery::~TrackerFolderQuery() {
    g_object_unref(connection_);
}

std::string TrackerFolderQuery::queryText(const FolderNameCriteria& criteria,
                                          std::size_t maxResults) {
    std::string filters;
    // An exact name takes precedence over the words. Otherwise each word must occur somewhere in
    // the name, in any order: two words give CONTAINS(name, ~word0) && CONTAINS(name, ~word1),
    // with both sides folded.
    if (criteria.exactName) {
        filters = folded("?name") + " = " + folded("~exact");
    } else {
        for (std::size_t i = 0; i < criteria.words.size(); ++i) {
            if (!filters.empty()) filters += " && ";
            filters += "CONTAINS(" + folded("?name") + ", " + folded("~" + wordParameter(i)) + ")";
        }
    }
    std::string text = "SELECT DISTINCT ?url WHERE { ";
    text += folderPattern;
    // With no name and no words there is no condition, and any indexed folder matches up to the
    // limit.
    if (!filters.empty()) text += "FILTER (" + filters + ") ";
    text += "} LIMIT " + std::to_string(maxResults);
    return text;
}

std::unique_ptr<FolderQueryRun> TrackerFolderQuery::start(const FolderNameCriteria& criteria,
                                                          std::size_t maxResults,
                                                          Finished finished) {
    auto state = std::make_shared<RunState>();
    state->finished = std::move(finished);
    auto run = std::make_unique<TrackerRun>(state);
    // The worker gets its own reference and the scheduler's address instead of `this`, so the
    // query object may go while a run is active. The scheduler has to outlive the run.
    TrackerSparqlConnection* connection = TRACKER_SPARQL_CONNECTION(g_object_ref(connection_));
    Scheduler* scheduler = &scheduler_;
    run->launch(std::thread([state, connection, scheduler, criteria, maxResults] {
        std::vector<std::string> paths =
            runQuery(connection, criteria, maxResults, state->cancellable.get());
        g_object_unref(connection);
        if (state->cancelled) return;
        scheduler->schedule(std::chrono::milliseconds(0),
                            [state, paths = std::move(paths)]() mutable {
                                // The run may have been destroyed between scheduling and this
                                // moment, so the flag is read again before calling back.
                                if (!state->cancelled) state->finished(std::move(paths));
                            });
    }));
    return run;
}

bool TrackerFolderQuery::covers(std::string_view folderPath) {
    // Fails for a path that is not absolute, which then counts as not covered. The copy supplies
    // the terminating null that a string_view need not have.
    gchar* url = g_filename_to_uri(std::string(folderPath).c_str(), nullptr, nullptr);
    if (url == nullptr) return false;
    const std::string text =
        std::string("SELECT ?file WHERE { ") + folderPattern + "FILTER (?url = ~url) } LIMIT 1";
    GError* rawError = nullptr;
    GObjectPtr<TrackerSparqlStatement> statement(
        tracker_sparql_connection_query_statement(connection_, text.c_str(), nullptr, &rawError));
    ErrorPtr error(rawError);
    bool found = false;
    if (statement) {
        tracker_sparql_statement_bind_string(statement.get(), "url", url);
        rawError = nullptr;
        GObjectPtr<TrackerSparqlCursor> cursor(
            tracker_sparql_statement_execute(statement.get(), nullptr, &rawError));
        error.reset(rawError);
        if (cursor) {
            // One row is enough: the index knows this exact URL as a folder. No folding is applied
            // here, unlike in name searches.
            found = tracker_sparql_cursor_next(cursor.get(), nullptr, nullptr);
            tracker_sparql_cursor_close(cursor.get());
        }
    }
    g_free(url);
    return found;
}

}  // namespace qv
