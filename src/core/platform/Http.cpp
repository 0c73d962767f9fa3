#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

namespace qv::Http {
namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the body goes as it arrives, and how much of it may come.
struct BodySink {
    std::string& body;
    std::size_t limit;
    bool exceeded = false;
};

// Called by libcurl, so nothing may be thrown out of it: a body that cannot be held, or that
// grows past its limit, ends the transfer with a write error instead.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) noexcept {
    auto& sink = *static_cast<BodySink*>(target);
    const std::size_t bytes = size * count;
    if (bytes > sink.limit - std::min(sink.limit, sink.body.size())) {
        sink.exceeded = true;
        return 0;
    }
    try {
        sink.body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

// "64 KB", "1 MB", or a count of bytes.
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kilo = 1024;
    if (bytes >= kilo * kilo && bytes % (kilo * kilo) == 0) {
        return std::to_string(bytes / (kilo * kilo)) + " MB";
    }
    if (bytes >= kilo && bytes % kilo == 0) return std::to_string(bytes / kilo) + " KB";
    return std::to_string(bytes) + " bytes";
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpResponse send(const HttpRequest& request) {
    initialiseOnce();
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) throw HttpTransportError("cannot start a request", false);
    CURL* curl = handle.get();

    std::unique_ptr<curl_slist, ListDeleter> headers;
    const auto addHeader = [&headers](const std::string& line) {
        // A line break (or NUL) inside a header would end it early and let the rest of the value
        // pass as headers of its own; such a request is refused without naming the value, which
        // may be a secret.
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            throw HttpTransportError("invalid request header", false);
        }
        curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
        if (extended == nullptr) throw HttpTransportError("cannot build the request", false);
        static_cast<void>(headers.release());  // `extended` is the same list, grown
        headers.reset(extended);
    };
    for (const auto& [name, value] : request.headers) addHeader(name + ": " + value);
    // curl adds "Expect: 100-continue" to larger bodies, which costs a round trip; turn it off.
    addHeader("Expect:");

    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // libcurl reads 0 as "no time limit"; a deadline that has already passed still ends.
    const long deadline = std::max<long>(static_cast<long>(request.deadline.count()), 1);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, deadline);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, deadline);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    BodySink sink{response.body, request.maxResponseBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // An answer announcing a larger body is refused before any of it is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::size_t>(request.maxResponseBytes,
                                                                   INT64_MAX)));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && sink.exceeded)) {
        response.body.clear();
        throw HttpTransportError(
            "the answer was larger than " + sizeText(request.maxResponseBytes) +
                " and was abandoned",
            false, true);
    }
    if (code == CURLE_OPERATION_TIMEDOUT) throw HttpTransportError("timed out", true);
    if (code != CURLE_OK) {
        throw HttpTransportError(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code),
                                 false);
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

}  // namespace qv::Http
