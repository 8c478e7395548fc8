#pragma once

#include "core/app_metadata.h"
#include "news/http_client.h"

#include <chrono>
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

struct FetchTimeouts {
    std::chrono::milliseconds front_page = std::chrono::seconds(FRONT_PAGE_TIMEOUT_SECONDS);
    std::chrono::milliseconds detail_page = std::chrono::seconds(DETAIL_PAGE_TIMEOUT_SECONDS);
    std::chrono::milliseconds service_page = std::chrono::seconds(SERVICE_PAGE_TIMEOUT_SECONDS);
    std::chrono::milliseconds known_entry_times = std::chrono::seconds(app::KNOWN_ENTRY_TIMES_TIMEOUT_SECONDS);
};

// What one fetch talks to and over which connection: the site addresses, the
// time-outs and one HTTP client whose connection all requests share.
class NewsSession {
public:
    explicit NewsSession(app::SiteAddresses site = app::site(), FetchTimeouts timeouts = {})
        : site_(std::move(site)), timeouts_(timeouts) {}

    const app::SiteAddresses& site() const { return site_; }
    const FetchTimeouts& timeouts() const { return timeouts_; }

    // A GET with the service's user agent and the given Accept header; throws HttpError.
    HttpResponse get(const std::string& url, std::string_view accept, std::chrono::milliseconds timeout,
                     const HttpHeaders& extra_headers = {});
    // The text of a page of the site; absent when the request fails or the
    // answer has a status of 400 or above.
    std::optional<std::string> _fetch_detail_page(const std::string& url);
    std::optional<std::string> _fetch_service_page(const std::string& url);

private:
    std::optional<std::string> page_text(const std::string& url, std::chrono::milliseconds timeout);

    app::SiteAddresses site_;
    FetchTimeouts timeouts_;
    HttpClient http_;
};

}  // namespace tevlo::news
