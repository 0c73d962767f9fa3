/*
 * Runs the Messages API client, the HTTP layer beneath it and the hosted suggester on top of it
 * against a local stub server. A test hands the stub a canned reply, makes a call through the
 * server's base address, and then checks both the result or error and the requests the stub
 * recorded. The client turns a reply into the tool's input or raises an error, while the suggester
 * catches such errors, logs them and returns an empty list. Prompt building, ranking and error
 * text are also tested directly as static functions, with no server involved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/RecordedFailures.h"
#include "fakes/StubHttpServer.h"
#include "platform/Http.h"
#include "ranking/AnthropicClient.h"
#include "ranking/HostedLLMSuggester.h"

namespace qv {
namespace {

using json = nlohmann::json;
using Kind = AnthropicClient::ClientError::Kind;

// The fixed key and model name are the ones the request test looks for in the header and body. The
// time-out is in seconds. Only the address of the server is handed over, so the server has to stay
// alive while the client calls it.
AnthropicClient client(const StubHttpServer& server, double timeout = 8.0) {
    return AnthropicClient({"sk-test", "claude-test", timeout, server.baseAddress()});
}

// The client tests send the suggester's own tool, so the name choose_folder and the schema they
// compare come from one definition.
const AnthropicClient::Tool& tool() {
    return HostedLLMSuggester::tool();
}

// Runs callTool against a server with this reply and returns the error it raised.
AnthropicClient::ClientError failure(StubHttpServer::Reply reply) {
    // Each call gets a server of its own, so replies and recorded requests of one case do not
    // reach another.
    const StubHttpServer server(std::move(reply));
    try {
        client(server).callTool("system", "user", tool(), 512);
    } catch (const AnthropicClient::ClientError& error) {
        // Returned by value, so the error outlives both the handler and the server.
        return error;
    }
    // Reached only when callTool returned normally. ADD_FAILURE marks the test as failed but lets
    // it run on, so a value must still be returned; it is a filler and says nothing about the
    // reply.
    ADD_FAILURE() << "no error raised";
    return AnthropicClient::ClientError::noToolUse();
}

// The first blank line ends the headers, and adding 4 steps over its two line breaks to the first
// byte of the body. The request must contain that blank line.
std::string bodyOf(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

// The number goes into all the texts, so a result can be traced back to its candidate: folder(2)
// has the id and path /home/u/F2, the name F2, the display path "Work / F2" and the profile "F2
// things".
IndexedFolder folder(int number) {
    IndexedFolder f;
    f.id = "/home/u/F" + std::to_string(number);
    f.path = f.id;
    f.name = "F" + std::to_string(number);
    f.displayPath = "Work / F" + std::to_string(number);
    f.profile = "F" + std::to_string(number) + " things";
    return f;
}

// Counting starts at 1 because a ranking names candidates from 1. Folder F3 sits at index 2 and is
// what the number 3 in a ranking means.
std::vector<IndexedFolder> folders(int count) {
    std::vector<IndexedFolder> out;
    for (int i = 1; i <= count; ++i) out.push_back(folder(i));
    return out;
}

// ---- The Messages API client against a local stub ---------------------------------------------

TEST(AnthropicClient, SendsTheForcedToolRequest) {
    const StubHttpServer server(
        {200,
         R"({"content":[{"type":"tool_use","name":"choose_folder","input":{"ranking":[1]}}]})"});
    // callTool returns just the input object of the tool block, not the block or the whole reply.
    const json input = client(server).callTool("the system", "the user", tool(), 512);
    EXPECT_EQ(input, json::parse(R"({"ranking":[1]})"));

    const auto requests = server.requests();
    // This has to be an ASSERT, since the next line reads element 0 and would be out of bounds if
    // nothing had been sent.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_THAT(request, ::testing::StartsWith("POST /v1/messages HTTP/1.1\r\n"));
    // The line breaks on both sides belong to the pattern: they make it match a whole header line
    // and not a piece of a longer value.
    EXPECT_THAT(request, ::testing::HasSubstr("\r\nContent-Type: application/json\r\n"));
    EXPECT_THAT(request, ::testing::HasSubstr("\r\nx-api-key: sk-test\r\n"));
    EXPECT_THAT(request, ::testing::HasSubstr("\r\nanthropic-version: 2023-06-01\r\n"));
    const json body = json::parse(bodyOf(request));
    EXPECT_EQ(body["model"], "claude-test");
    EXPECT_EQ(body["max_tokens"], 512);
    EXPECT_EQ(body["system"], "the system");
    ASSERT_EQ(body["tools"].size(), 1u);
    EXPECT_EQ(body["tools"][0]["name"], "choose_folder");
    EXPECT_EQ(body["tools"][0]["description"],
              "Choose where to file the document by ranking the candidate folders.");
    EXPECT_EQ(body["tools"][0]["input_schema"], tool().inputSchema);
    // Naming the tool in tool_choice obliges the model to answer through it, so a reply of plain
    // text is treated as an error elsewhere.
    EXPECT_EQ(body["tool_choice"], json::parse(R"({"type":"tool","name":"choose_folder"})"));
    // The system text travels in its own field, which leaves a single user turn in the messages.
    EXPECT_EQ(body["messages"], json::parse(R"([{"role":"user","content":"the user"}])"));
    EXPECT_EQ(bodyOf(request).find('\n'), std::string::npos);  // compact JSON
}

TEST(AnthropicClient, ReportsFailureStatusesWithTheServiceMessage) {
    // An error reply in the service's JSON form is reduced to the nested error.message, and what()
    // puts the status in front of it.
    const auto unauthorised = failure(
        {401,
         R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})"});
    EXPECT_EQ(unauthorised.kind(), Kind::http);
    EXPECT_EQ(unauthorised.status(), 401);
    EXPECT_EQ(unauthorised.message(), "invalid x-api-key");
    EXPECT_STREQ(unauthorised.what(), "Anthropic API 401: invalid x-api-key");

    // A body that is not JSON becomes the message as it stands, so a proxy's plain text still
    // reaches the log.
    const auto plain = failure({500, "upstream exploded", "text/plain"});
    EXPECT_EQ(plain.kind(), Kind::http);
    EXPECT_EQ(plain.status(), 500);
    EXPECT_EQ(plain.message(), "upstream exploded");

    const auto empty = failure({503, "", "text/plain"});
    EXPECT_EQ(empty.message(), "");
    EXPECT_STREQ(empty.what(), "Anthropic API 503: ");
}

TEST(AnthropicClient, TakesTheFirstToolCallAfterText) {
    // The blocks are tried in order. The text is passed over, the first tool_use has no input and
    // is passed over too, the one ranking [2,1] is returned, and the last one is not reached.
    const StubHttpServer server({200, R"({"content":[
        {"type":"text","text":"Let me think."},
        {"type":"tool_use","name":"choose_folder"},
        {"type":"tool_use","name":"choose_folder","input":{"ranking":[2,1],"confidence":0.8}},
        {"type":"tool_use","name":"choose_folder","input":{"ranking":[3]}}]})"});
    EXPECT_EQ(client(server).callTool("s", "u", tool(), 512),
              json::parse(R"({"ranking":[2,1],"confidence":0.8})"));
}

TEST(AnthropicClient, ReadsAnswersStrictly) {
    // A status of 200 does not make an answer usable. A missing content list, a top-level array
    // and a content element that is not an object all count as transport errors with the same
    // message.
    EXPECT_EQ(failure({200, R"({"id":"x"})"}).kind(), Kind::transport);
    EXPECT_STREQ(failure({200, R"({"id":"x"})"}).what(), "Network error: malformed response");
    EXPECT_EQ(failure({200, R"([1,2])"}).message(), "malformed response");
    EXPECT_EQ(failure({200, R"({"content":[1]})"}).message(), "malformed response");
    // This reply is well formed but holds no tool call, which has a kind of its own so that a
    // caller can tell it from a broken answer.
    const auto textOnly = failure({200, R"({"content":[{"type":"text","text":"Folder 2."}]})"});
    EXPECT_EQ(textOnly.kind(), Kind::noToolUse);
    EXPECT_STREQ(textOnly.what(), "Model returned no tool_use block");

    // Text that is not JSON raises the parser's own exception, which is no ClientError and would
    // pass straight through the handler in failure(). Callers of callTool therefore have to expect
    // both types.
    const StubHttpServer notJson({200, "<html>", "text/html"});
    EXPECT_THROW(client(notJson).callTool("s", "u", tool(), 512), json::parse_error);
}

TEST(AnthropicClient, ErrorMessageFallsBackToTheBodyText) {
    EXPECT_EQ(AnthropicClient::errorMessage(R"({"error":{"message":"overloaded"}})"), "overloaded");
    // The message is used only if it is a string. With the number 5 there, the whole body is
    // reported instead.
    EXPECT_EQ(AnthropicClient::errorMessage(R"({"error":{"message":5}})"),
              R"({"error":{"message":5}})");
    EXPECT_EQ(AnthropicClient::errorMessage("Bad gateway"), "Bad gateway");
    EXPECT_EQ(AnthropicClient::errorMessage(""), "");
    // These bytes are not valid UTF-8, so they can be neither parsed nor passed on as text, and
    // fixed words take their place.
    EXPECT_EQ(AnthropicClient::errorMessage("\xff\xfe"), "unknown error");
}

TEST(AnthropicClient, AServerThatNeverAnswersEndsAtTheDeadline) {
    // The last value makes the stub hold its answer back, so nothing but the client's own deadline
    // can end the call.
    const StubHttpServer server({200, "", "application/json", true});
    // A steady clock is unaffected by changes to the system time, which could otherwise distort
    // the measured span.
    const auto started = std::chrono::steady_clock::now();
    try {
        client(server, 0.5).callTool("s", "u", tool(), 512);
        ADD_FAILURE() << "no error raised";
    } catch (const AnthropicClient::ClientError& error) {
        EXPECT_EQ(error.kind(), Kind::transport);
        EXPECT_EQ(error.message(), "timed out");
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(seconds, 2.4);        // time-out 0.5 s plus 2 s
    EXPECT_LT(seconds, 2.5 + 5.0);  // generous for a loaded machine
    // The request did arrive, and it arrived once: a time-out does not lead to a second attempt.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(AnthropicClient, ARefusedConnectionIsATransportError) {
    std::string address;
    {
        // The stub is destroyed at the end of this inner block. Its address is kept outside, and
        // by the time it is used nobody listens there any more.
        const StubHttpServer gone({200, "{}"});
        address = gone.baseAddress();
    }
    try {
        AnthropicClient({"k", "m", 8.0, address}).callTool("s", "u", tool(), 512);
        ADD_FAILURE() << "no error raised";
    } catch (const AnthropicClient::ClientError& error) {
        EXPECT_EQ(error.kind(), Kind::transport);
        // Only the prefix is compared, because the rest depends on how the connection failed.
        EXPECT_THAT(error.what(), ::testing::StartsWith("Network error: "));
    }
}

TEST(AnthropicClient, AKeyHoldingALineBreakIsRefusedWithoutSendingOrNamingIt) {
    // The stub would give a usable answer, so a key that was let through would end in a normal
    // return and be reported by ADD_FAILURE below.
    const StubHttpServer server(
        {200, R"({"content":[{"type":"tool_use","input":{"ranking":[1]}}]})"});
    // Copied into a header unchanged, the line break would end the x-api-key line and turn the
    // rest of the key into a header of its own.
    const std::string key = "sk-secret\r\nX-Injected: yes";
    try {
        AnthropicClient({key, "m", 8.0, server.baseAddress()}).callTool("s", "u", tool(), 512);
        ADD_FAILURE() << "no error raised";
    } catch (const AnthropicClient::ClientError& error) {
        EXPECT_EQ(error.kind(), Kind::transport);
        // Error texts end up in the log, as the suggester's failure test shows, so the key must
        // not appear in them.
        EXPECT_THAT(error.what(), ::testing::Not(::testing::HasSubstr("sk-secret")));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(Http, ADeadlineOfZeroEndsAtOnce) {
    const StubHttpServer server({200, "", "application/json", true});
    HttpRequest request;
    request.url = server.baseAddress() + "/v1/messages";
    // Zero means that no time is left, not that there is no limit. The stub holds its answer back,
    // so without that meaning the call would hang.
    request.deadline = std::chrono::milliseconds(0);
    try {
        Http::send(request);
        ADD_FAILURE() << "no error raised";
    } catch (const HttpTransportError& error) {
        EXPECT_TRUE(error.timedOut());
    }
}

// An answer larger than the caller expects is abandoned as it arrives, whether its length is
// announced or it never ends; one that fits is read whole.
TEST(Http, AnAnswerOverItsLimitIsAbandoned) {
    constexpr std::size_t limit = 64 * 1024;
    struct Case {
        const char* what;
        StubHttpServer::Reply reply;
        bool abandoned;
    };
    // The last value of the first reply keeps the stub sending without end. The other two sit on
    // either side of the limit: 65537 bytes are refused and 65536 are accepted, so the limit
    // itself is still allowed.
    const Case cases[] = {
        {"endless", {200, std::string(4096, 'x'), "text/plain", false, true}, true},
        {"announced one byte over", {200, std::string(limit + 1, 'x'), "text/plain"}, true},
        {"exactly the limit", {200, std::string(limit, 'x'), "text/plain"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StubHttpServer server(c.reply);
        HttpRequest request;
        request.url = server.baseAddress() + "/feed.json";
        request.method = "GET";
        // Long enough that the size ends the read and not the time, which the check on timedOut()
        // below confirms.
        request.deadline = std::chrono::seconds(60);
        request.maxResponseBytes = limit;
        try {
            const HttpResponse response = Http::send(request);
            EXPECT_FALSE(c.abandoned) << "read " << response.body.size() << " bytes";
            EXPECT_EQ(response.body.size(), limit);
        } catch (const HttpTransportError& error) {
            EXPECT_TRUE(c.abandoned) << error.what();
            EXPECT_TRUE(error.tooLarge());
            EXPECT_FALSE(error.timedOut());
            // The figure in the text follows from the request's limit: 65536 / 1024 = 64.
            EXPECT_STREQ(error.what(), "the answer was larger than 64 KB and was abandoned");
        }
    }
}

TEST(AnthropicClient, AnEndlessAnswerIsATransportError) {
    // The client sets a limit of 1 MB of its own, and the HTTP layer's error comes back wrapped as
    // a transport error. The body is cut off before it is complete, so the run of open braces is
    // not reported as a parse error.
    const AnthropicClient::ClientError error =
        failure({200, std::string(65536, '{'), "application/json", false, true});
    EXPECT_EQ(error.kind(), Kind::transport);
    EXPECT_STREQ(error.what(), "Network error: the answer was larger than 1 MB and was abandoned");
}

// ---- The hosted suggester ----------------------------------------------------------------------

TEST(HostedSuggester, RanksThroughTheService) {
    // The tool block has no name here and is still accepted: its type and its input are enough.
    const StubHttpServer server({200, R"({"content":[{"type":"tool_use","input":
        {"ranking":[2,1],"confidence":0.9,"reason":"Same client"}}]})"});
    const HostedLLMSuggester hosted({"claude-test", "sk-test", server.baseAddress()});
    FileFeatures features;
    features.filename = "invoice.pdf";
    features.kind = FileKind::pdf;
    const auto suggestions = hosted.suggest(features, std::nullopt, folders(3), 4);
    // Three candidates were offered and four suggestions allowed, but the model ranked two.
    // Folders it left out are not added.
    ASSERT_EQ(suggestions.size(), 2u);
    EXPECT_EQ(suggestions[0].folder.name, "F2");
    // The model's reason goes to the first suggestion alone, followed by a fixed note on where the
    // choice came from.
    EXPECT_EQ(suggestions[0].reasons,
              (std::vector<std::string>{"Same client", "Chosen by Claude"}));
    EXPECT_EQ(suggestions[1].folder.name, "F1");

    const json body = json::parse(bodyOf(server.requests().at(0)));
    EXPECT_EQ(body["system"], HostedLLMSuggester::systemPrompt());
    EXPECT_EQ(body["max_tokens"], 512);
    EXPECT_EQ(body["messages"][0]["content"], HostedLLMSuggester::userPrompt(features, folders(3)));
}

TEST(HostedSuggester, WithoutKeyOrCandidatesNothingIsSent) {
    // The stub would answer with a valid ranking, so an empty result can only come from the
    // suggester stopping early.
    const StubHttpServer server(
        {200, R"({"content":[{"type":"tool_use","input":{"ranking":[1]}}]})"});
    FileFeatures features;
    // Both ways of having no key end alike: the suggester counts as not configured and returns
    // before sending.
    for (const std::optional<std::string>& key :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        const HostedLLMSuggester hosted({"m", key, server.baseAddress()});
        EXPECT_FALSE(hosted.isConfigured());
        EXPECT_TRUE(hosted.suggest(features, std::nullopt, folders(3), 4).empty());
    }
    const HostedLLMSuggester keyed({"m", "k", server.baseAddress()});
    EXPECT_TRUE(keyed.isConfigured());
    EXPECT_TRUE(keyed.suggest(features, std::nullopt, {}, 4).empty());
    // All three suggesters share this server, so one empty list of requests covers them all.
    EXPECT_TRUE(server.requests().empty());
}

TEST(HostedSuggester, AnyFailureGivesAnEmptyListAndIsLogged) {
    // Must exist before suggest() runs, so that it is there to record the failure line.
    const RecordedFailures failures;
    const StubHttpServer server({500, "boom", "text/plain"});
    const HostedLLMSuggester hosted({"m", "k", server.baseAddress()});
    // The error does not leave suggest(); the caller sees an empty list, and the log line below
    // carries what() after a fixed introduction.
    EXPECT_TRUE(hosted.suggest(FileFeatures{}, std::nullopt, folders(3), 4).empty());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(failures.lines(),
              std::vector<std::string>{
                  "Couldn't ask the hosted ranker; the local ranking stands: Anthropic API 500: boom"});
}

TEST(HostedSuggester, AnAnswerNestedTooDeepIsAFailedRequest) {
    // 200 KB of brackets: handling such a value recursively would overflow the stack.
    const auto nested = [](int depth) {
        // One opening and one closing bracket for each level: nested(2) is "[[]]".
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    const auto answer = [&](int depth) {
        // The ranking beside the nested note is usable, so the depth of the note is the sole
        // reason for refusing the answer.
        return R"({"content":[{"type":"tool_use","input":{"ranking":[1],"note":)" + nested(depth) +
               "}}]}";
    };
    const StubHttpServer server({200, answer(100000)});
    const HostedLLMSuggester hosted({"m", "k", server.baseAddress()});
    EXPECT_TRUE(hosted.suggest(FileFeatures{}, std::nullopt, folders(3), 4).empty());
    EXPECT_EQ(server.requests().size(), 1u);
    // The brackets balance, yet parsing ends with a parse_error once the nesting is too deep. In
    // suggest() the same exception becomes an empty list.
    EXPECT_THROW(AnthropicClient::parseToolInput(answer(100000)), json::parse_error);
    // Nesting a reader may meet still reads.
    EXPECT_EQ(AnthropicClient::parseToolInput(answer(20))["ranking"], json::parse("[1]"));
    // A failure body nested as deep is reported as its text.
    const std::string deepError = R"({"error":)" + nested(100000) + "}";
    EXPECT_EQ(AnthropicClient::errorMessage(deepError), deepError);
}

TEST(HostedSuggester, MapsTheModelsRanking) {
    const auto eight = folders(8);
    // Score falls by 0.12 for each position in the model's list. F3 is at position 0 and F1 at 1;
    // the second 3 is a duplicate and 9 exceeds the eight folders, but both still use up a
    // position. F2 is therefore at position 4 and scores 0.9 - 4 * 0.12 = 0.42.
    const auto mapped = HostedLLMSuggester::mapRanking(
        json::parse(R"({"ranking":[3,1,3,9,2],"confidence":0.9,"reason":"R"})"), eight, 4);
    ASSERT_EQ(mapped.size(), 3u);
    EXPECT_EQ(mapped[0].folder.name, "F3");
    EXPECT_DOUBLE_EQ(mapped[0].score, 0.9);
    EXPECT_EQ(mapped[0].reasons, (std::vector<std::string>{"R", "Chosen by Claude"}));
    EXPECT_EQ(mapped[1].folder.name, "F1");
    EXPECT_DOUBLE_EQ(mapped[1].score, 0.9 - 0.12);
    EXPECT_EQ(mapped[1].reasons, std::vector<std::string>{"Alternate (Claude)"});
    EXPECT_EQ(mapped[2].folder.name, "F2");
    EXPECT_DOUBLE_EQ(mapped[2].score, 0.9 - 0.48);
}

TEST(HostedSuggester, MapRankingEdgeCases) {
    const auto eight = folders(8);
    struct Case {
        const char* input;
        std::size_t limit;
        std::vector<std::string> names;
        std::vector<double> scores;
    };
    // Confidence is held between 0.05 and 1, and 0.7 stands in when it is absent or no number. A
    // fraction is cut to its whole part, so 2.9 repeats folder 2 and uses up a position, while "3"
    // and null use none. In the list starting with 9, F1 is at position 1 and scores 0.5 - 0.12 =
    // 0.38; F4 would get 0.02 and is raised to 0.05.
    const Case cases[] = {
        {R"({"ranking":[1],"confidence":1.7})", 4, {"F1"}, {1.0}},
        {R"({"ranking":[1],"confidence":0.01})", 4, {"F1"}, {0.05}},
        {R"({"ranking":[1]})", 4, {"F1"}, {0.7}},
        {R"({"ranking":[1],"confidence":"high"})", 4, {"F1"}, {0.7}},
        {R"({"ranking":[2.0,2.9,"3",null,3]})", 4, {"F2", "F3"}, {0.7, 0.7 - 0.24}},
        {R"({"ranking":[1,2,3,4,5,6,7,8]})", 4, {"F1", "F2", "F3", "F4"}, {0.7, 0.58, 0.46, 0.34}},
        {R"({"ranking":[9,1,2,3,4,5,6,7],"confidence":0.5})",
         8,
         {"F1", "F2", "F3", "F4", "F5", "F6", "F7"},
         {0.38, 0.26, 0.14, 0.05, 0.05, 0.05, 0.05}},
        // dropped elements use up no position
        {R"({"ranking":[18446744073709551615, 1e300, -1, 0, 1]})", 4, {"F1"}, {0.7 - 0.24}},
        {R"({"ranking":"1"})", 4, {}, {}},
        {R"({"confidence":0.9})", 4, {}, {}},
        {R"({"ranking":[1,1,1]})", 0, {}, {}},
    };
    for (const auto& c : cases) {
        const auto mapped = HostedLLMSuggester::mapRanking(json::parse(c.input), eight, c.limit);
        std::vector<std::string> names;
        for (const auto& s : mapped) names.push_back(s.folder.name);
        EXPECT_EQ(names, c.names) << c.input;
        // An ASSERT, because the loop below reads both lists by the same index.
        ASSERT_EQ(mapped.size(), c.scores.size()) << c.input;
        for (std::size_t i = 0; i < mapped.size(); ++i)
            EXPECT_NEAR(mapped[i].score, c.scores[i], 1e-12) << c.input;
    }
    // A first number out of range: the first suggestion made is an alternate.
    const auto late = HostedLLMSuggester::mapRanking(json::parse(R"({"ranking":[0,2]})"), eight, 4);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].reasons, std::vector<std::string>{"Alternate (Claude)"});
    const auto noReason =
        HostedLLMSuggester::mapRanking(json::parse(R"({"ranking":[2],"reason":""})"), eight, 4);
    EXPECT_EQ(noReason[0].reasons,
              (std::vector<std::string>{"Best fit for this file", "Chosen by Claude"}));
}

TEST(HostedSuggester, WritesTheUserPrompt) {
    FileFeatures features;
    features.filename = "Smith invoice.pdf";
    features.kind = FileKind::pdf;
    features.entities = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    features.textSnippet = "Amount due";
    IndexedFolder tax = folder(1);
    tax.displayPath = "Finance / Tax";
    tax.profile = "Tax ATO returns";
    tax.keywords = {"tax", "ato"};
    IndexedFolder other = folder(2);
    other.displayPath = "Other";
    // Ten characters more than the prompt takes of a profile; 160 of them are expected below.
    other.profile = std::string(170, 'p');
    EXPECT_EQ(HostedLLMSuggester::userPrompt(features, {tax, other}),
              "FILE\n"
              "name: Smith invoice.pdf\n"
              "type: pdf\n"
              "detected names: A, B, C, D, E, F, G, H\n"
              "content snippet: Amount due\n"
              "\n"
              "CANDIDATE FOLDERS\n"
              "1. Finance / Tax: Tax ATO returns [KEYWORDS the user set: tax, ato]\n"
              "2. Other: " +
                  std::string(160, 'p') +
                  "\n"
                  "\n"
                  "Rank the folders best-first by their numbers and give your confidence.");

    // With no names, snippet or candidates, their lines are left out altogether and not printed
    // empty; the headings and the closing instruction remain.
    FileFeatures bare;
    bare.filename = "x";
    bare.kind = FileKind::spreadsheet;
    EXPECT_EQ(HostedLLMSuggester::userPrompt(bare, {}),
              "FILE\nname: x\ntype: spreadsheet\n\nCANDIDATE FOLDERS\n\n"
              "Rank the folders best-first by their numbers and give your confidence.");

    // The snippet is cut at 700 characters, not bytes.
    bare.textSnippet = std::string(300, 'a');
    // Each of these letters takes two bytes in UTF-8. The snippet has 800 characters in 1300
    // bytes, and the 700 kept are 300 plain letters and 400 accented ones. Cutting at 700 bytes
    // would keep only 200 of the latter.
    for (int i = 0; i < 500; ++i) bare.textSnippet += "\u00e9";
    const std::string prompt = HostedLLMSuggester::userPrompt(bare, {});
    std::string expected = std::string(300, 'a');
    for (int i = 0; i < 400; ++i) expected += "\u00e9";
    // The line break after the expected text fixes where the snippet ends.
    EXPECT_THAT(prompt, ::testing::HasSubstr("content snippet: " + expected + "\n"));
    EXPECT_THAT(prompt, ::testing::Not(::testing::HasSubstr(expected + "\u00e9")));
}

TEST(HostedSuggester, ToolSchema) {
    const auto& schema = tool().inputSchema;
    EXPECT_EQ(tool().name, "choose_folder");
    // The reason is optional, which is why mapRanking has a phrase of its own for a ranking
    // without one.
    EXPECT_EQ(schema["required"], json::parse(R"(["ranking","confidence"])"));
    EXPECT_EQ(schema["properties"]["ranking"]["items"]["type"], "integer");
    EXPECT_EQ(schema["properties"]["confidence"]["type"], "number");
    EXPECT_EQ(schema["properties"]["reason"]["type"], "string");
    // Pins the length in bytes, so an edit that changes the size of the prompt must change this
    // number too.
    EXPECT_EQ(HostedLLMSuggester::systemPrompt().size(), 509u);
    EXPECT_EQ(HostedProviderConfig::defaultModel, "claude-opus-4-8");
    EXPECT_EQ(HostedProviderConfig::economyModel, "claude-haiku-4-5");
}

}  // namespace
}  // namespace qv
