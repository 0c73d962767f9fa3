#pragma once
// One synchronous HTTP exchange over libcurl. TLS peers and host names are always verified, only
// http and https are spoken, redirects are not followed, and nothing persists between requests
// (no cookies, no cache). The whole exchange, connecting included, ends by its deadline.
//
// Thread rules: safe to call from any thread at once; blocks the caller until the response
// arrives or the deadline passes.

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct HttpRequest {
    std::string url;
    std::string method = "POST";
    std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
    std::string body;
    std::chrono::milliseconds deadline{10000};  // for the whole exchange
    // The largest answer body the caller expects; a larger one is abandoned as it arrives, so a
    // broken or hostile server can never fill the memory. Each caller sets what it expects.
    std::size_t maxResponseBytes = std::size_t{1} << 20;
};

struct HttpResponse {
    long status = 0;
    std::string body;  // possibly empty
};

// No response: the connection failed, broke, the deadline passed (`timedOut`), or the answer
// was larger than the request allows (`tooLarge`). `what()` is a readable description ("timed
// out" for the deadline, "the answer was larger than 64 KB and was abandoned" for a large one).
class HttpTransportError : public std::runtime_error {
public:
    HttpTransportError(const std::string& message, bool timedOut, bool tooLarge = false)
        : std::runtime_error(message), timedOut_(timedOut), tooLarge_(tooLarge) {}
    bool timedOut() const { return timedOut_; }
    bool tooLarge() const { return tooLarge_; }

private:
    bool timedOut_;
    bool tooLarge_;
};

namespace Http {

// Sends the request and returns the response of any status. Throws HttpTransportError when no
// response arrives by the deadline (a deadline of zero or less ends at once), the transfer
// fails, the body announced or received exceeds `maxResponseBytes` (the transfer then stops at
// once), or a header name or value holds a line break or NUL (then nothing is sent, and the
// message does not repeat the header).
HttpResponse send(const HttpRequest& request);

}  // namespace Http
}  // namespace qv
