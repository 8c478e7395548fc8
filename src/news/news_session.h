#pragma once

#include "core/app_metadata.h"
#include "net/http_client.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tevlo::news {

using namespace std::chrono_literals;

// Sent with every request of the news service and of the update check.
inline constexpr std::string_view USER_AGENT =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/135.0 "
    "Safari/537.36 TevloNewsWatcher/2026.04";
inline constexpr std::string_view PAGE_ACCEPT_HEADER =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr int FRONT_PAGE_TIMEOUT_SECONDS = 30;
inline constexpr int DETAIL_PAGE_TIMEOUT_SECONDS = 30;
inline constexpr int SERVICE_PAGE_TIMEOUT_SECONDS = 30;
// A site that answers each page slowly must not keep a check running for an
// hour: pages after the front page are read only until then.
inline constexpr int CHECK_DEADLINE_SECONDS = 180;

struct FetchTimeouts {
    std::chrono::milliseconds front_page = std::chrono::seconds(FRONT_PAGE_TIMEOUT_SECONDS);
    std::chrono::milliseconds detail_page = std::chrono::seconds(DETAIL_PAGE_TIMEOUT_SECONDS);
    std::chrono::milliseconds service_page = std::chrono::seconds(SERVICE_PAGE_TIMEOUT_SECONDS);
    std::chrono::milliseconds known_entry_times = std::chrono::seconds(core::KNOWN_ENTRY_TIMES_TIMEOUT_SECONDS);
    std::chrono::milliseconds whole_check = std::chrono::seconds(CHECK_DEADLINE_SECONDS);
};

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// What one fetch talks to and over which connection: the site addresses, the
// time-outs and one HTTP client whose connection all requests share.
class NewsSession {
public:
    // The deadline of the whole check counts from here.
    explicit NewsSession(core::SiteAddresses site = core::site(), FetchTimeouts timeouts = {},
                         SteadyNow now = &std::chrono::steady_clock::now)
        : site_(std::move(site)), timeouts_(timeouts), now_(std::move(now)), deadline_(now_() + timeouts.whole_check) {}

    const core::SiteAddresses& site() const { return site_; }
    const FetchTimeouts& timeouts() const { return timeouts_; }

    // A GET with the service's user agent and the given Accept header; throws HttpError.
    net::HttpResponse get(const std::string& url, std::string_view accept, std::chrono::milliseconds timeout,
                          const net::HttpHeaders& extra_headers = {});
    // The text of a page of the site; absent when the request fails, the
    // answer has a status of 400 or above, or the check's deadline passed.
    std::optional<std::string> _fetch_detail_page(const std::string& url);
    std::optional<std::string> _fetch_service_page(const std::string& url);
    std::size_t pages_left_unread() const { return pages_left_unread_; }

private:
    std::optional<std::string> page_text(const std::string& url, std::chrono::milliseconds timeout);

    core::SiteAddresses site_;
    FetchTimeouts timeouts_;
    SteadyNow now_;
    std::chrono::steady_clock::time_point deadline_;
    std::size_t pages_left_unread_ = 0;
    net::HttpClient http_;
};

}  // namespace tevlo::news
