// Listing, sending and deleting crash files, against a local stub of the collection service.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/EntryNames.h"
#include "fakes/StubHttpServer.h"
#include "core/TempTree.h"
#include "crash/CrashFiles.h"
#include "crash/CrashUploader.h"
#include "crash/ReportHeader.h"

namespace {

namespace fs = std::filesystem;
using qv::CrashUploader::UploadResult;
using qv::StubHttpServer;
using qv::TestSupport::TempTree;

// An address where nothing listens: the port a stopped stub server had.
std::string unreachableAddress() {
    // The temporary server lives until the end of the return statement, so its address is copied
    // out while it exists and its port is closed again before the caller uses the string.
    return StubHttpServer({}).baseAddress();
}

// Each test gets its own fixture object and so its own temporary tree. pendingReports() is passed
// no folder, so XDG_DATA_HOME is what leads it to this tree; without it the tests would look in
// the user's own data folder.
class CrashUpload : public ::testing::Test {
protected:
    // Both members are initialised before this body runs, so `folder` is already set when the
    // directories are made. The last argument of setenv replaces a value that is already in the
    // environment.
    CrashUpload() {
        ::setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
        fs::create_directories(folder);
    }

    // A crash file whose modification time lies `age` in the past.
    std::string report(const std::string& name, const std::string& content,
                       std::chrono::seconds age = std::chrono::seconds(0)) const {
        const std::string path = folder + "/" + name;
        TempTree::writeFile(path, content);
        // The time is set after the write, because writing the file would move its modification
        // time back to now.
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    }

    // Directory iteration has no fixed order, while the tests compare whole lists. The expected
    // lists are in byte order, with capitals before lower-case letters.
    std::vector<std::string> names() const { return qv::TestSupport::entryNames(folder); }

    // Must stay declared before `folder`, whose initialiser calls tree.path(); members are
    // initialised in the order they are declared.
    TempTree tree;
    const std::string folder = tree.path("data/Quorvantel/crashes");
};

// The body of a raw HTTP request.
nlohmann::json requestBody(const std::string& request) {
    // The headers end at the first blank line, and the 4 skips its two CR LF pairs so that parsing
    // starts at the body. The request has to contain that blank line.
    return nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4));
}

// The kind can only come from the file name here: the content names none, and
// "1700000000-exception.crash" yields "exception".
TEST_F(CrashUpload, PostsOneJsonObjectOfFiveStringsToCrash) {
    StubHttpServer server({201, "{}"});
    const std::string path = report("1700000000-exception.crash", "the report\n");

    EXPECT_EQ(qv::CrashUploader::upload(path, server.baseAddress() + "/api"), UploadResult::sent);

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    // The given base ends in "/api", so this also shows that "/crash" is appended to the base's
    // path and does not replace it.
    EXPECT_TRUE(requests[0].starts_with("POST /api/crash HTTP/1.1\r\n")) << requests[0];
    EXPECT_NE(requests[0].find("Content-Type: application/json\r\n"), std::string::npos);
    const nlohmann::json expected = {
        {"version", qv::CrashReporter::appVersion()},
        {"macos", qv::CrashReporter::systemVersion()},
        {"hardware", qv::CrashReporter::hardwareModel()},
        {"kind", "exception"},
        {"report", "the report\n"},
    };
    // Whole objects are compared, so an additional key, a missing one or a value that is not a
    // string fails as well.
    EXPECT_EQ(requestBody(requests[0]), expected);
    EXPECT_TRUE(names().empty());
}

// A report is deleted once it is sent or refused, and renamed with a try count when it is kept for
// later. The 4xx answers refuse it for good, except 408 and 429, which like 500, 503 and 302 count
// as a failure worth another try.
TEST_F(CrashUpload, TheAnswerDecidesWhetherTheReportStays) {
    struct Case {
        int status;
        UploadResult result;
        bool stays;
    };
    const std::vector<Case> cases = {
        {200, UploadResult::sent, false},    {204, UploadResult::sent, false},
        {400, UploadResult::refused, false}, {404, UploadResult::refused, false},
        {413, UploadResult::refused, false}, {408, UploadResult::kept, true},
        {429, UploadResult::kept, true},     {500, UploadResult::kept, true},
        {503, UploadResult::kept, true},     {302, UploadResult::kept, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A kept report of the previous case would still lie here under its new name and spoil the
        // comparison of names.
        fs::remove_all(folder);
        fs::create_directories(folder);
        StubHttpServer server({c.status, ""});
        const std::string path = report("1700000000-signal.crash", "report");

        EXPECT_EQ(qv::CrashUploader::upload(path, server.baseAddress() + "/"), c.result);
        // One request per call: an answer such as 503 is not tried again within the same upload.
        EXPECT_EQ(server.requests().size(), 1U);
        EXPECT_EQ(names(), c.stays ? std::vector<std::string>{"1700000000-signal.tried1.crash"}
                                   : std::vector<std::string>{});
    }
}

// The count of failures lives in the file name, so it outlasts the process: no mark, then
// "tried1", then "tried2". The third failure deletes the file instead of writing a "tried3".
TEST_F(CrashUpload, AReportThatKeepsFailingIsGivenUpAtTheThirdFailure) {
    std::string path = report("1700000000-signal.crash", "report");
    const std::string address = unreachableAddress();

    EXPECT_EQ(qv::CrashUploader::upload(path, address), UploadResult::kept);
    EXPECT_EQ(names(), std::vector<std::string>{"1700000000-signal.tried1.crash"});
    // The failed upload renamed the file, so the old path no longer exists. Passing it again would
    // test a missing report instead of a second failure.
    path = folder + "/" + names()[0];
    EXPECT_EQ(qv::CrashUploader::upload(path, address), UploadResult::kept);
    EXPECT_EQ(names(), std::vector<std::string>{"1700000000-signal.tried2.crash"});
    path = folder + "/" + names()[0];
    EXPECT_EQ(qv::CrashUploader::upload(path, address), UploadResult::givenUp);
    EXPECT_TRUE(names().empty());
}

// A service answering without end is a failed send: the answer is abandoned once it is larger
// than any answer of the service, the report stays for the next launch.
TEST_F(CrashUpload, AnEndlessAnswerIsAbandonedAndTheReportStays) {
    StubHttpServer server({200, std::string(65536, 'x'), "application/json", false, true});
    const std::string path = report("1700000000-signal.crash", "report");
    // The status is 200, which alone would mean sent. An answer cut off for its size therefore
    // overrides the status and counts as a try, as the new name shows.
    EXPECT_EQ(qv::CrashUploader::upload(path, server.baseAddress()), UploadResult::kept);
    EXPECT_EQ(names(), std::vector<std::string>{"1700000000-signal.tried1.crash"});
    // What reached the client before it hung up: its limit and what the connection buffers.
    EXPECT_LT(server.bytesSent(), std::uint64_t{64} << 20);
}

// An empty file and a path with no file give the same result, so a caller need not check either
// before uploading.
TEST_F(CrashUpload, EmptyOrMissingReportsAreDeletedWithoutARequest) {
    StubHttpServer server({200, ""});
    EXPECT_EQ(qv::CrashUploader::upload(report("1-signal.crash", ""), server.baseAddress()),
              UploadResult::unreadable);
    EXPECT_EQ(qv::CrashUploader::upload(folder + "/missing.crash", server.baseAddress()),
              UploadResult::unreadable);
    // The stub would have answered 200, so a request made by mistake would show both here and in
    // the results above.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(names().empty());
}

// The cut is made in bytes, before the text is repaired. 32767 letters and the byte C3 make 32768;
// the lone C3 then becomes the three bytes EF BF BD, so the report in the body is 32770 bytes
// long, and A9 and "tail" are gone.
TEST_F(CrashUpload, OnlyTheFirst32768BytesGoAndACutCharacterBecomesAReplacement) {
    StubHttpServer server({200, ""});
    // "é" is two bytes; its first byte is the last one sent.
    const std::string content = std::string(32767, 'a') + "\xC3\xA9" + "tail";
    const std::string path = report("7-signal.crash", content);

    EXPECT_EQ(qv::CrashUploader::upload(path, server.baseAddress()), UploadResult::sent);
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(requestBody(server.requests()[0])["report"],
              std::string(32767, 'a') + "\xEF\xBF\xBD");
    // The whole file goes, including the part that was never sent.
    EXPECT_TRUE(names().empty());
}

// Whatever wrote a crash file (an older version, another program planting one), what is sent is
// scrubbed as capture scrubs it; the header lines this version writes go as they are.
TEST_F(CrashUpload, AReportIsScrubbedAgainAsItIsSent) {
    StubHttpServer server({201, "{}"});
    const std::string user = qv::CrashReporter::loginName();
    // With an empty name the paths below would hold no user to scrub, and the test would prove
    // nothing about it.
    ASSERT_FALSE(user.empty());
    const std::string header = qv::CrashReporter::reportHeader();
    // The report covers four cases: a path inside a sentence, a document name with spaces, a
    // program path that shrinks to its last part, and one whose last part is the login name and so
    // becomes "<user>".
    const std::string path = report(
        "1700000000-exception.crash",
        header + "kind: exception\nname: std::runtime_error\nreason: couldn't open /home/" + user +
            "/Taxes/return.pdf: Tax return 2024 - John Smith.pdf is still being written\n"
            "---\n/home/" + user + "/bin/quorvantel(main+0x1a)[0x55d1c0]\n/home/" + user +
            "/tools/" + user + "(run+0x2)[0x2]\n");

    EXPECT_EQ(qv::CrashUploader::upload(path, server.baseAddress()), UploadResult::sent);
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(requestBody(server.requests()[0])["report"],
              header +
                  "kind: exception\nname: std::runtime_error\nreason: couldn't open <path>: "
                  "<name> is still being written\n---\nquorvantel(main+0x1a)[0x55d1c0]\n"
                  "<user>(run+0x2)[0x2]\n");
}

TEST_F(CrashUpload, BadUtf8IsReplacedNotRefused) {
    // The literals are split because a hex escape takes every hex digit that follows: "\xFFb"
    // would be read as one escape. FF never occurs in UTF-8, and E2 82 is a three-byte character
    // lacking its last byte; each becomes one replacement character.
    const std::string body = qv::CrashUploader::requestBody("signal",
                                                            "a\xFF"
                                                            "b\xE2\x82");
    EXPECT_EQ(nlohmann::json::parse(body)["report"],
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST_F(CrashUpload, SevenReportsLeaveTheFiveNewestOldestFirst) {
    using std::chrono::hours;
    // The ages run from 9 hours for r1 down to 3 hours for r7, so a higher number means a newer
    // file.
    for (int i = 1; i <= 7; ++i) {
        report("r" + std::to_string(i) + ".crash", "report " + std::to_string(i), hours(10 - i));
    }
    // Neither listed nor touched: hidden, other extensions, a folder.
    report(".hidden.crash", "x", hours(100));
    report("notes.txt", "x", hours(100));
    report("r0.crash.bak", "x", hours(100));
    report("R9.CRASH", "x", hours(100));
    fs::create_directories(folder + "/folder.crash");

    // Listing also prunes: r1 and r2, the two oldest of the seven, are already deleted when this
    // returns, before anything is uploaded.
    const std::vector<std::string> pending = qv::CrashUploader::pendingReports();
    std::vector<std::string> pendingNames;
    for (const std::string& path : pending) pendingNames.push_back(fs::path(path).filename());
    EXPECT_EQ(pendingNames, (std::vector<std::string>{"r3.crash", "r4.crash", "r5.crash",
                                                      "r6.crash", "r7.crash"}));
    EXPECT_EQ(names(), (std::vector<std::string>{".hidden.crash", "R9.CRASH", "folder.crash",
                                                 "notes.txt", "r0.crash.bak", "r3.crash",
                                                 "r4.crash", "r5.crash", "r6.crash", "r7.crash"}));

    StubHttpServer server({200, ""});
    // The list is sent in the order given, so the service receives the oldest report first.
    qv::CrashUploader::uploadAll(pending, server.baseAddress());
    std::vector<std::string> sent;
    for (const std::string& request : server.requests()) {
        sent.push_back(requestBody(request)["report"]);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"report 3", "report 4", "report 5", "report 6",
                                              "report 7"}));
    // The five reports are gone; what remains are the five entries that were never listed.
    EXPECT_EQ(names().size(), 5U);
}

TEST_F(CrashUpload, NoFolderMeansNothingPending) {
    fs::remove_all(folder);
    EXPECT_TRUE(qv::CrashUploader::pendingReports().empty());
    // A file whose time cannot be read gets the earliest possible time, so it sorts as older than
    // a real one.
    EXPECT_EQ(qv::CrashUploader::modDate(folder + "/none.crash"), fs::file_time_type::min());
}

TEST_F(CrashUpload, DiscardDeletesEveryReport) {
    const std::vector<std::string> reports = {report("1-signal.crash", "a"),
                                              report("2-exception.crash", "b")};
    report("3-signal.crash", "c");
    // Discarding goes by the list and not by the folder, so the third report, there before the
    // call but not listed, stays.
    qv::CrashUploader::discard(reports);
    EXPECT_EQ(names(), std::vector<std::string>{"3-signal.crash"});
}

}  // namespace
