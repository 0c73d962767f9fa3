#pragma once
// The client of the hosted model service's Messages API: one POST to "/v1/messages" that forces
// the model to call one tool, returning that call's input (a JSON object).
//
// Thread rules: immutable after construction; `callTool` blocks its caller (never the main
// thread) until the answer arrives or `config.timeout` + 2 seconds have passed.

#include <nlohmann/json.hpp>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

class AnthropicClient final {
public:
    static constexpr std::string_view defaultBaseAddress = "https://api.anthropic.com";
    // The largest answer read: a forced tool call within its token limit, or a failure's
    // message, is a few kilobytes; anything past this is abandoned as a transport failure.
    static constexpr std::size_t maxAnswerBytes = std::size_t{1} << 20;

    struct Config {
        std::string apiKey;  // sent as "x-api-key"; never logged
        std::string model;
        double timeout = 8.0;  // seconds; the whole exchange ends 2 seconds after it
        std::string baseAddress = std::string(defaultBaseAddress);  // scheme, host and port
    };

    struct Tool {
        std::string name;
        std::string description;
        nlohmann::json inputSchema;  // a JSON object, sent unchanged
    };

    // What went wrong with a request: the service answered with a failure status (`http`), no
    // usable answer came (`transport`), or the answer held no tool call (`noToolUse`). `what()`
    // is the readable description.
    class ClientError : public std::runtime_error {
    public:
        enum class Kind { http, transport, noToolUse };

        static ClientError http(long status, const std::string& message);
        static ClientError transport(const std::string& message);
        static ClientError noToolUse();

        Kind kind() const { return kind_; }
        long status() const { return status_; }                  // for `http`
        const std::string& message() const { return message_; }  // for `http` and `transport`

    private:
        ClientError(Kind kind, long status, std::string message, const std::string& description);

        Kind kind_;
        long status_;
        std::string message_;
    };

    explicit AnthropicClient(Config config);

    const Config& config() const { return config_; }

    // Sends the system prompt, the user message and the tool (forced) with the answer's token
    // limit; returns the input of the first "tool_use" block whose input is an object. Throws
    // ClientError (`transport` also for an answer over `maxAnswerBytes`), or nlohmann::json::exception when the answer is not JSON or nests deeper than
    // JsonReading::maxDepth.
    nlohmann::json callTool(const std::string& system, const std::string& user, const Tool& tool,
                            int maxTokens) const;

    // The tool input of a response body (see callTool for what it throws).
    static nlohmann::json parseToolInput(std::string_view body);

    // The message of a failure response: the JSON "error"."message" when there is one, else the
    // body as text, or "unknown error" when the body is not UTF-8.
    static std::string errorMessage(std::string_view body);

private:
    std::string send(const nlohmann::json& body) const;

    Config config_;
    std::string endpoint_;
};

}  // namespace qv
