// The Tracker query against a private in-memory store with the Nepomuk ontology, filled the way
// the desktop's file miner fills its store: real SPARQL, real parameter binding.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libtracker-sparql/tracker-sparql.h>

#include <algorithm>
#include <cstdlib>

#include "fakes/ManualScheduler.h"
#include "platform/TrackerFolderQuery.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Runs before the store tests below start any library threads, so changing the environment is
// safe here.
TEST(TrackerFileIndex, NoSessionBusMeansNoService) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qv-no-bus", 1);
    // setenv replaces any address the environment already held with a socket path that does not
    // exist. The absence of a bus must come back as a null pointer rather than an exception, and
    // without the scheduler being run, since nothing here runs it.
    ManualScheduler scheduler;
    EXPECT_EQ(TrackerFolderQuery::connectToFileIndex(scheduler), nullptr);
}

// Each test gets a fresh store holding seven folders and one document, with one query over it. The
// query hands its answers to the manual scheduler, so no callback is expected until a test calls
// runReady.
class TrackerStore : public ::testing::Test {
protected:
    void SetUp() override {
        GFile* ontology = tracker_sparql_get_ontology_nepomuk();
        GError* error = nullptr;
        // The null store argument gives no directory on disk, which is what keeps the database in
        // memory and private to the test.
        connection_ = tracker_sparql_connection_new(TRACKER_SPARQL_CONNECTION_FLAGS_NONE, nullptr,
                                                    ontology, nullptr, &error);
        g_object_unref(ontology);
        ASSERT_NE(connection_, nullptr) << (error ? error->message : "");
        int n = 0;
        for (const char* path : {"/data/Taxes", "/data/Taxes/Tax 2023", "/data/Café Paris",
                                 "/data/Invoices", "/media/u/Backup", "/data/x", "/data/X-ray"}) {
            // Counting from 1 gives each folder its own urn:folder:n; a repeated number would
            // merge two folders into one resource.
            addFolder(path, ++n);
        }
        // This document has "Tax" in its name but is no nfo:Folder, so a search for "tax" that
        // returned it would show that the folder restriction was lost.
        update(
            "INSERT DATA { GRAPH tracker:FileSystem { "
            "<file:///data/Tax%20notes.pdf> a nfo:FileDataObject ; "
            "nie:url \"file:///data/Tax%20notes.pdf\" ; nfo:fileName \"Tax notes.pdf\" ; "
            "nie:interpretedAs <urn:doc:1> . <urn:doc:1> a nfo:Document . } }");
        query_.emplace(connection_, scheduler_);
    }
    // TearDown also runs when an assertion in SetUp has failed, so the connection may still be
    // null here. The query goes first because it was built on the connection.
    void TearDown() override {
        query_.reset();
        if (connection_ != nullptr) g_object_unref(connection_);
    }

    // The assertion leaves only this helper: after a rejected update the calling code carries on,
    // with the failure recorded.
    void update(const std::string& sparql) {
        GError* error = nullptr;
        tracker_sparql_connection_update(connection_, sparql.c_str(), nullptr, &error);
        ASSERT_EQ(error, nullptr) << error->message;
    }

    // Writes a folder the way the index models it, as a file object that carries the URL and name
    // and points to a separate folder resource. For "/data/Taxes/Tax 2023" the name is "Tax 2023"
    // and the URL has the space escaped.
    void addFolder(const std::string& path, int n) {
        gchar* url = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        const std::string name = path.substr(path.rfind('/') + 1);
        // Names and URLs go in through TrackerResource so the fixture itself needs no escaping.
        TrackerResource* file = tracker_resource_new(url);
        tracker_resource_set_uri(file, "rdf:type", "nfo:FileDataObject");
        tracker_resource_set_string(file, "nie:url", url);
        tracker_resource_set_string(file, "nfo:fileName", name.c_str());
        const std::string folderID = "urn:folder:" + std::to_string(n);
        tracker_resource_set_uri(file, "nie:interpretedAs", folderID.c_str());
        TrackerResource* folder = tracker_resource_new(folderID.c_str());
        tracker_resource_set_uri(folder, "rdf:type", "nfo:Folder");
        for (TrackerResource* resource : {folder, file}) {
            gchar* sparql = tracker_resource_print_sparql_update(
                resource, tracker_sparql_connection_get_namespace_manager(connection_),
                "http://tracker.api.gnome.org/ontology/v3/tracker#FileSystem");
            update(sparql);
            g_free(sparql);
            g_object_unref(resource);
        }
        g_free(url);
    }

    // Runs one query to its end. The handle has to stay in scope while the loop waits, because
    // dropping it stops the run. If 20 seconds pass with nothing ready, the loop ends, the test
    // fails and an empty list is returned.
    std::vector<std::string> run(const FolderNameCriteria& criteria, std::size_t max = 100) {
        std::optional<std::vector<std::string>> answer;
        auto handle =
            query_->start(criteria, max, [&](std::vector<std::string> paths) { answer = paths; });
        while (!answer && scheduler_.waitForReady(20s)) scheduler_.runReady();
        EXPECT_TRUE(answer.has_value()) << "no answer";
        return answer.value_or(std::vector<std::string>{});
    }

    TrackerSparqlConnection* connection_ = nullptr;
    ManualScheduler scheduler_;
    std::optional<TrackerFolderQuery> query_;
};

TEST_F(TrackerStore, FindsFoldersWhoseNamesHoldEveryWord) {
    EXPECT_THAT(run({std::nullopt, {"tax"}}),
                UnorderedElementsAre("/data/Taxes", "/data/Taxes/Tax 2023"));
    EXPECT_THAT(run({std::nullopt, {"TAX", "2023"}}), ElementsAre("/data/Taxes/Tax 2023"));
    EXPECT_THAT(run({std::nullopt, {"cafe", "paris"}}), ElementsAre("/data/Café Paris"));
    EXPECT_THAT(run({std::nullopt, {"nothing"}}), IsEmpty());
    // Five folder names contain an "a" (Taxes, Tax 2023, Café Paris, Backup, X-ray), so a result
    // of two comes from the maximum and not from the data.
    EXPECT_EQ(run({std::nullopt, {"a"}}, 2).size(), 2u);
}

TEST_F(TrackerStore, OneCharacterMeansTheWholeName) {
    EXPECT_THAT(run({std::string("X"), {}}), ElementsAre("/data/x"));
}

TEST_F(TrackerStore, TypedTextCannotChangeTheQuery) {
    const std::string hostile[] = {
        "\") } DELETE WHERE { ?s ?p ?o } #",
        "') } ; DROP GRAPH tracker:FileSystem ; #",
        "\\\" . } } UNION { ?x ?y ?z } #",
        "~word1",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        EXPECT_THAT(run({std::nullopt, {text}}), IsEmpty());
        EXPECT_THAT(run({text, {}}), IsEmpty());
        // The text reaches the store as a bound value, so the query string must not contain it,
        // not even "~word1", which has the form of a Tracker parameter.
        EXPECT_EQ(TrackerFolderQuery::queryText({std::nullopt, {text}}, 10).find(text),
                  std::string::npos);
    }
    // Both tax folders are still found, so none of the texts above deleted or dropped anything.
    EXPECT_EQ(run({std::nullopt, {"tax"}}).size(), 2u);
}

TEST_F(TrackerStore, CoversIndexedFoldersOnly) {
    EXPECT_TRUE(query_->covers("/media/u/Backup"));
    EXPECT_TRUE(query_->covers("/data/Café Paris"));
    EXPECT_FALSE(query_->covers("/media/u/Other"));
    EXPECT_FALSE(query_->covers("/data/Tax notes.pdf"));
}

TEST_F(TrackerStore, StoppedRunNeverAnswers) {
    bool answered = false;
    auto handle = query_->start({std::nullopt, {"tax"}}, 10,
                                [&](std::vector<std::string>) { answered = true; });
    handle.reset();
    // The result of the wait is ignored: whether or not something was queued before the handle
    // went away, running it must not reach the callback.
    scheduler_.waitForReady(200ms);
    scheduler_.runReady();
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace qv
