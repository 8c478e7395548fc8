#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevlo::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;
    // Headers of the final answer (after redirects), in the order received.
    HttpHeaders headers;
    // The body decoded to UTF-8 by its declared character set.
    std::string body;

    // The value of the first header with this name (case ignored), or empty.
    std::string header(std::string_view name) const;
};

// Why a request failed: the site could not be reached or did not answer in
// time (no network, name not resolved, connection refused or reset before an
// answer, TLS or proxy failure, time-out), or anything else (too many
// redirects, a body that breaks off, is too large or cannot be decoded, a bad
// address).
enum class HttpFailure { Unreachable, Other };

class HttpError : public std::runtime_error {
public:
    HttpError(HttpFailure kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    HttpFailure kind() const { return kind_; }

private:
    HttpFailure kind_;
};

// The wait a Retry-After value asks for: whole seconds, or an HTTP date
// counted from `now` (a date already past asks for none); nothing when the
// value reads as neither.
std::optional<std::chrono::seconds> retry_after_wait(std::string_view value,
                                                     std::chrono::system_clock::time_point now);

// Answers larger than this are failed requests.
inline constexpr std::size_t HTTP_MAX_BODY_BYTES = 16 * 1024 * 1024;
inline constexpr int HTTP_MAX_REDIRECTS = 30;

// GET requests over one connection that is kept for all requests made through
// the same client (one client per fetch). Redirects are followed, gzip and
// deflate are accepted, TLS certificates are verified. A status of 400 or above
// is an answer, not an error. Not for use by two threads at once.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Throws HttpError. A stop requested on `stop` from another thread ends the
    // request at once, whatever it is waiting for, with an HttpError.
    HttpResponse get(const std::string& url, const HttpHeaders& headers, std::chrono::milliseconds timeout,
                     std::stop_token stop = {});

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

}  // namespace tevlo::net
