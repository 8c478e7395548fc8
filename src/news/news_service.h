#pragma once

#include "news/known_entry_times.h"
#include "news/news_session.h"
#include "news/parse_limit.h"
#include "news/records.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news {

struct FetchRequest {
    ParseLimit limit;
    std::string etag;
    std::string last_modified;
    // The current entries of the previous fetch; only read.
    std::optional<std::vector<Article>> cached_articles;
    std::optional<std::vector<RecentComment>> cached_comments;
    std::optional<std::vector<ServiceEntry>> cached_service_entries;
    std::optional<std::filesystem::path> known_entry_times_path;
    // Known times already loaded; used as they are, even when empty.
    std::optional<KnownTimes> known_entry_times;
};

// Whether an ETag or Last-Modified value is worth keeping and sending back:
// at most VALIDATOR_MAX_BYTES, no control characters. A site that once sent
// a broken one must not be asked with it for ever.
inline constexpr std::size_t VALIDATOR_MAX_BYTES = 4096;
bool plausible_validator(std::string_view value);

// One look at the news site: the front page (conditionally), the known entry
// times, missing exact times from article pages, and the three service pages.
// Throws NewsServiceError with the tray state the failure leads to.
NewsFetchResult fetch_latest_articles(const FetchRequest& request, NewsSession& session);
NewsFetchResult fetch_latest_articles(const FetchRequest& request);

}  // namespace tevlo::news
