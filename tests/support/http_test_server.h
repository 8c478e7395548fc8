#pragma once

// HTTP servers on 127.0.0.1 for tests of code that fetches pages.

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tevlo::testing {

inline std::string local_url(int port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + (path.starts_with('/') ? "" : "/") + std::string(path);
}

// One request as the server received it.
struct ReceivedRequest {
    std::string method;
    // Without the query.
    std::string path;
    // As sent, with the query.
    std::string target;
    // httplib drops headers whose value is empty.
    httplib::Headers headers;
    // The client's end of the connection; requests over one kept connection
    // share it.
    int remote_port = -1;

    // The first header of this name (case ignored), or empty.
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// An httplib::Server on a free port of 127.0.0.1, serving from a thread of its
// own. Register handlers before the requests they answer. Every request is
// recorded, in the order of arrival, whether a handler answers it or not.
// httplib compresses text/* answers when the client accepts that; other
// content types are sent as they are.
class HttpTestServer {
public:
    HttpTestServer() {
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            const std::lock_guard lock(mutex_);
            requests_.push_back({request.method, request.path, request.target, request.headers, request.remote_port});
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // An idle kept connection holds up the stop for this long.
        server_.set_keep_alive_timeout(1);
        // Headers and body go out in separate writes; without this each answer
        // waits for the client's delayed acknowledgement.
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("test server: cannot bind 127.0.0.1");
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~HttpTestServer() {
        server_.stop();
        thread_.join();
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path) const { return local_url(port_, path); }

    httplib::Server& server() { return server_; }
    void on_get(const std::string& pattern, httplib::Server::Handler handler) {
        server_.Get(pattern, std::move(handler));
    }

    // Answers GET `path` with status 200, this body and these headers.
    void serve(const std::string& path, std::string body, std::string content_type, httplib::Headers headers = {}) {
        on_get(path, [body = std::move(body), content_type = std::move(content_type),
                      headers = std::move(headers)](const httplib::Request&, httplib::Response& response) {
            for (const auto& [name, value] : headers) {
                response.set_header(name, value);
            }
            response.set_content(body, content_type);
        });
    }

    void redirect(const std::string& path, std::string location, int status = 302) {
        on_get(path, [location = std::move(location), status](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(location, status);
        });
    }

    std::vector<ReceivedRequest> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    // The targets of all requests so far, in order: "/news?page=2".
    std::vector<std::string> targets() const {
        const std::lock_guard lock(mutex_);
        std::vector<std::string> targets;
        for (const ReceivedRequest& request : requests_) {
            targets.push_back(request.target);
        }
        return targets;
    }

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
};

// An answer the server holds back until the test lets it go (or a minute
// has passed), so a test can show that a client gave up, or was stopped,
// while the answer was still outstanding.
class HeldAnswer {
public:
    HeldAnswer(HttpTestServer& server, const std::string& path, std::string body) {
        server.on_get(path, [released = released_, answered = answered_, body = std::move(body)](
                                const httplib::Request&, httplib::Response& response) {
            released.wait_for(std::chrono::seconds(60));
            answered->store(true);
            response.set_content(body, "text/plain");
        });
    }
    ~HeldAnswer() { let_go(); }
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;

    void let_go() {
        if (!let_go_) {
            release_.set_value();
            let_go_ = true;
        }
    }
    // Whether the server has sent the answer.
    bool answered() const { return answered_->load(); }

private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::shared_ptr<std::atomic<bool>> answered_ = std::make_shared<std::atomic<bool>>(false);
    bool let_go_ = false;
};

// A socket of 127.0.0.1, closed when the object goes.
class LocalSocket {
public:
    // Bound to a free port; listening if asked.
    explicit LocalSocket(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (fd_ < 0 || ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            (listening && ::listen(fd_, 16) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close();
            throw std::runtime_error("test socket: cannot bind 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
    }
    ~LocalSocket() { close(); }
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
    int port_ = -1;
};

// A port of 127.0.0.1 where nothing listens, so connections are refused.
inline int refused_port() {
    return LocalSocket(false).port();
}

// Reads each connection's request head, writes the same bytes back and closes
// the connection: for answers that an HTTP server library does not give, such
// as none at all or a body that breaks off.
class RawResponseServer {
public:
    explicit RawResponseServer(std::string response)
        : response_(std::move(response)), listener_(true), thread_([this] { serve(); }) {}
    ~RawResponseServer() {
        stopping_ = true;
        thread_.join();
    }
    RawResponseServer(const RawResponseServer&) = delete;
    RawResponseServer& operator=(const RawResponseServer&) = delete;

    std::string url(std::string_view path) const { return local_url(listener_.port(), path); }

private:
    static constexpr int POLL_MS = 10;
    static constexpr int READ_LIMIT_MS = 2000;

    void serve() {
        while (!stopping_) {
            pollfd waiting{listener_.fd(), POLLIN, 0};
            if (::poll(&waiting, 1, POLL_MS) <= 0) {
                continue;
            }
            const int connection = ::accept(listener_.fd(), nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            read_head(connection);
            for (std::size_t sent = 0; sent < response_.size();) {
                const ssize_t count =
                    ::send(connection, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
                if (count <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(count);
            }
            ::close(connection);
        }
    }

    static void read_head(int connection) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd waiting{connection, POLLIN, 0};
            if (::poll(&waiting, 1, READ_LIMIT_MS) <= 0) {
                return;
            }
            const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0) {
                return;
            }
            head.append(buffer, static_cast<std::size_t>(count));
        }
    }

    const std::string response_;
    LocalSocket listener_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

// The bytes compressed as a server sends them with "Content-Encoding: gzip".
inline std::string gzip(std::string_view data) {
    httplib::detail::gzip_compressor compressor;
    std::string compressed;
    const bool done = compressor.compress(data.data(), data.size(), true, [&](const char* bytes, std::size_t length) {
        compressed.append(bytes, length);
        return true;
    });
    if (!done) {
        throw std::runtime_error("gzip failed");
    }
    return compressed;
}

}  // namespace tevlo::testing
