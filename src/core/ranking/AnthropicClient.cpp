/*
 * Turns a prompt and one tool definition into a Messages API request and digs the tool's input out
 * of the answer. `callTool` builds the JSON, `send` posts it, and `parseToolInput` reads the body
 * that comes back. `send` turns a failed exchange or a status outside 200 to 299 into a
 * ClientError first, so on this path only a success body is searched for a tool call. The
 * constructor fixes the settings and the endpoint; the requests only read them.
 */
#include "ranking/AnthropicClient.h"

#include <chrono>
#include <cmath>

#include "platform/Http.h"
#include "support/JsonReading.h"
#include "support/Text.h"

namespace qv {

using json = nlohmann::json;

// `description` becomes `what()`, while `message` is kept without the prefix: `http(529,
// "Overloaded")` gives the description "Anthropic API 529: Overloaded" and the message
// "Overloaded".
AnthropicClient::ClientError::ClientError(Kind kind, long status, std::string message,
                                          const std::string& description)
    : std::runtime_error(description), kind_(kind), status_(status), message_(std::move(message)) {}

AnthropicClient::ClientError AnthropicClient::ClientError::http(long status,
                                                                const std::string& message) {
    return ClientError(Kind::http, status, message,
                       "Anthropic API " + std::to_string(status) + ": " + message);
}

AnthropicClient::ClientError AnthropicClient::ClientError::transport(const std::string& message) {
    // Status 0 stands for "no HTTP status" here and in `noToolUse`.
    return ClientError(Kind::transport, 0, message, "Network error: " + message);
}

AnthropicClient::ClientError AnthropicClient::ClientError::noToolUse() {
    return ClientError(Kind::noToolUse, 0, {}, "Model returned no tool_use block");
}

AnthropicClient::AnthropicClient(Config config) : config_(std::move(config)) {
    std::string base = config_.baseAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    endpoint_ = base + "/v1/messages";
}

json AnthropicClient::callTool(const std::string& system, const std::string& user, const Tool& tool,
                               int maxTokens) const {
    const json body = {
        {"model", config_.model},
        {"max_tokens", maxTokens},
        {"system", system},
        {"tools", json::array({{{"name", tool.name},
                                {"description", tool.description},
                                {"input_schema", tool.inputSchema}}})},
        {"tool_choice", {{"type", "tool"}, {"name", tool.name}}},
        {"messages", json::array({{{"role", "user"}, {"content", user}}})},
    };
    return parseToolInput(send(body));
}

std::string AnthropicClient::send(const json& body) const {
    HttpRequest request;
    request.url = endpoint_;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"},
                       {"x-api-key", config_.apiKey},
                       {"anthropic-version", "2023-06-01"}};
    // File names on this system are bytes; invalid UTF-8 goes out as U+FFFD, not as a failure.
    request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    // NaN, infinite and negative timeouts count as 0, which leaves the 2 extra seconds; NaN or
    // infinity must not reach the integer cast below. The default of 8.0 gives (8 + 2) * 1000 =
    // 10000 ms.
    const double seconds = std::isfinite(config_.timeout) ? std::max(config_.timeout, 0.0) : 0.0;
    request.deadline = std::chrono::milliseconds(static_cast<long long>((seconds + 2.0) * 1000.0));
    request.maxResponseBytes = maxAnswerBytes;

    HttpResponse response;
    try {
        response = Http::send(request);
    } catch (const HttpTransportError& error) {
        throw ClientError::transport(error.what());
    }
    // Tested before the range check, which would otherwise report status 0 as an `http` failure.
    if (response.status == 0) throw ClientError::transport("empty response");
    if (response.status < 200 || response.status > 299) {
        throw ClientError::http(response.status, errorMessage(response.body));
    }
    // A member of a local is not moved implicitly on return; without the move the body would be
    // copied.
    return std::move(response.body);
}

json AnthropicClient::parseToolInput(std::string_view body) {
    const json answer = JsonReading::parse(body);
    if (!answer.is_object()) throw ClientError::transport("malformed response");
    const auto content = answer.find("content");
    if (content == answer.end() || !content->is_array()) {
        throw ClientError::transport("malformed response");
    }
    // The whole list is checked before the search, so a non-object block refuses the answer even
    // when it follows a usable "tool_use" block.
    for (const json& block : *content) {
        if (!block.is_object()) throw ClientError::transport("malformed response");
    }
    for (const json& block : *content) {
        const auto type = block.find("type");
        const auto input = block.find("input");
        // A "tool_use" block with a missing or non-object input is passed over and the search goes
        // on.
        if (type != block.end() && *type == "tool_use" && input != block.end() &&
            input->is_object()) {
            return *input;
        }
    }
    throw ClientError::noToolUse();
}

std::string AnthropicClient::errorMessage(std::string_view body) {
    // Each missing or mistyped level falls through to the raw body: {"error":{"message":"busy"}}
    // gives "busy", but {"error":"busy"} comes back whole.
    const json parsed = JsonReading::parseOrDiscard(body);
    if (parsed.is_object()) {
        const auto error = parsed.find("error");
        if (error != parsed.end() && error->is_object()) {
            const auto message = error->find("message");
            if (message != error->end() && message->is_string()) return message->get<std::string>();
        }
    }
    if (!Text::isValidUtf8(body)) return "unknown error";
    return std::string(body);
}

}  // namespace qv
