/*
 * Sends the GET requests of one check over a shared client and bounds the time spent on pages. get
 * throws on transport errors and ignores the deadline, while page_text, which both page readers go
 * through, turns failures into an absent value.
 */
#include "news/news_session.h"

#include "text/text.h"

#include <algorithm>

namespace tevlo::news {

net::HttpResponse NewsSession::get(const std::string& url, std::string_view accept, std::chrono::milliseconds timeout,
                                   const net::HttpHeaders& extra_headers) {
    net::HttpHeaders headers = {{"User-Agent", std::string(USER_AGENT)}, {"Accept", std::string(accept)}};
    headers.insert(headers.end(), extra_headers.begin(), extra_headers.end());
    return http_.get(url, headers, timeout);
}

std::optional<std::string> NewsSession::page_text(const std::string& url, std::chrono::milliseconds timeout) {
    // Rounding up keeps a rest of 0.3 ms as 1 ms, so only a deadline really reached counts as
    // passed. With 5 s left, a 30 s time-out shrinks to 5 s.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now_());
    if (left <= std::chrono::milliseconds::zero()) {
        // Counts only pages skipped for the deadline, not failed requests.
        ++pages_left_unread_;
        return std::nullopt;
    }
    try {
        net::HttpResponse response = get(url, PAGE_ACCEPT_HEADER, std::min(timeout, left));
        if (response.status >= 400) {
            return std::nullopt;
        }
        return std::move(response.body);
    } catch (const net::HttpError&) {
        return std::nullopt;
    }
}

// Cards may link anywhere; only the site's own pages are read, so a page
// cannot make the program reach into the user's machine or network.
std::optional<std::string> NewsSession::_fetch_detail_page(const std::string& url) {
    if (!text::same_site(url, site_.NEWS_WEBSITE)) {
        return std::nullopt;
    }
    return page_text(url, timeouts_.detail_page);
}

std::optional<std::string> NewsSession::_fetch_service_page(const std::string& url) {
    return page_text(url, timeouts_.service_page);
}

}  // namespace tevlo::news
