/*
 * Serves a loopback socket from one background thread, taking connections one after another and
 * reading one request from each. The constructor is already listening when it returns, so a client
 * can connect at once. Each request is read whole and recorded before the configured reply decides
 * what goes back. An eventfd that the destructor writes wakes the thread from its polls so that it
 * can be joined. The serving thread and the test's threads share the request list, under a mutex,
 * and an atomic byte count.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients. It answers every request with
// one canned reply (or never answers, or answers without end), and records the raw requests it
// received.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qv {

class StubHttpServer final {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        bool never = false;  // read the request, then hold the connection without answering
        // Send the body again and again, with no length announced, until the client hangs up.
        bool endless = false;
    };

    explicit StubHttpServer(Reply reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so servers in tests running side by side do not
        // collide; getsockname reads the choice back below.
        address.sin_port = 0;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0) {
            throw std::runtime_error("stub server: cannot listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        // Started last, because serve() polls both `listener_` and `stop_` from its first step.
        thread_ = std::thread([this] { serve(); });
    }

    StubHttpServer(const StubHttpServer&) = delete;
    StubHttpServer& operator=(const StubHttpServer&) = delete;

    ~StubHttpServer() {
        // An eventfd takes writes of eight bytes. Nothing reads the counter back, so once written
        // it stays readable and every later poll sees the stop too.
        const std::uint64_t one = 1;
        static_cast<void>(::write(stop_, &one, sizeof one));
        // The thread polls both descriptors until it ends, so they are closed only after the join.
        thread_.join();
        ::close(stop_);
        ::close(listener_);
    }

    std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The bytes of answers written to clients so far.
    std::uint64_t bytesSent() const { return bytesSent_; }

    std::vector<std::string> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Waits for `fd` to be readable; false when the server is stopping.
    bool waitFor(int fd) const {
        // Stopping wins when both are ready. handle() also passes `stop_` itself as `fd`, which
        // then simply waits for the stop.
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0) {
        }
        return (fds[1].revents & POLLIN) == 0;
    }

    void serve() {
        while (waitFor(listener_)) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            handle(connection);
            ::close(connection);
        }
    }

    void handle(int connection) {
        std::string request;
        // The full length of the request, npos until the end of the headers has been seen.
        std::size_t wanted = std::string::npos;
        char buffer[4096];
        while (wanted == std::string::npos || request.size() < wanted) {
            if (!waitFor(connection)) return;
            const ssize_t got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
            const auto headersEnd = request.find("\r\n\r\n");
            if (wanted == std::string::npos && headersEnd != std::string::npos) {
                std::size_t bodyLength = 0;
                const auto at = request.find("Content-Length: ");
                if (at != std::string::npos && at < headersEnd) {
                    // 16 is the length of "Content-Length: ", and stoul stops at the line end.
                    // With the blank line found at offset 100 and a length of 20, `wanted` is 100
                    // + 4 + 20 = 124. Without the header the body counts as empty.
                    bodyLength = std::stoul(request.substr(at + 16));
                }
                wanted = headersEnd + 4 + bodyLength;
            }
        }
        {
            // Recorded before anything is sent, so a client that has its answer finds its request
            // in requests().
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        if (reply_.never) {
            waitFor(stop_);  // hold the connection until the server stops
            return;
        }
        std::string response = "HTTP/1.1 " + std::to_string(reply_.status) + " Stub\r\n";
        response += "Content-Type: " + reply_.contentType + "\r\n";
        // Without an announced length, the body lasts until the connection closes.
        if (!reply_.endless) {
            response += "Content-Length: " + std::to_string(reply_.body.size()) + "\r\n";
        }
        response += "Connection: close\r\n\r\n" + reply_.body;
        if (!sendAll(connection, response)) return;
        while (reply_.endless && !stopping() && sendAll(connection, reply_.body)) {
        }
    }

    // False when the client is gone.
    bool sendAll(int connection, const std::string& bytes) {
        // send may take only part of the bytes, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process.
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t wrote =
                ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) return false;
            sent += static_cast<std::size_t>(wrote);
            bytesSent_ += static_cast<std::uint64_t>(wrote);
        }
        return true;
    }

    bool stopping() const {
        // A timeout of 0 makes this a check that does not block, done between two bodies of an
        // endless reply.
        pollfd stop{stop_, POLLIN, 0};
        return ::poll(&stop, 1, 0) > 0;
    }

    Reply reply_;
    int listener_ = -1;
    int stop_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<std::uint64_t> bytesSent_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;  // guarded by mutex_
};

}  // namespace qv
