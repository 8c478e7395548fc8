// The front page's readers: article cards and the list of recent comments,
// both from one parsed page as the fetch reads them.

#include "fuzz_support.h"

#include "news/front_page.h"

#include <set>

namespace {

using namespace tevlo::news;

constexpr std::string_view BASE = "https://news.tevlo.example/";

// Finding no articles is reported by an exception, and that one must carry the warning status.
// Other exceptions pass through to read_page, which accepts PageTooLarge alone.
void check_articles(const html::Document& page) {
    std::vector<Article> articles;
    try {
        articles = _parse_articles_from_page(page, std::nullopt, BASE);
    } catch (const NewsServiceError& error) {
        tevlo::fuzz::require(error.status() == tevlo::core::FetchStatus::warning, "no articles is a warning");
        return;
    }
    std::set<std::string> urls;
    for (const Article& article : articles) {
        tevlo::fuzz::require(!article.url.empty() && !article.title.empty(), "article without address or title");
        // The insertion reports false for an address already in the set, so a repeated article is
        // caught without a separate search.
        tevlo::fuzz::require(urls.insert(article.url).second, "article listed twice");
    }
}

// Here an empty list is an ordinary result, and each comment has to have its own id, since several
// may belong to one article.
void check_comments(const html::Document& page) {
    std::set<std::string> ids;
    for (const RecentComment& comment : _parse_recent_comments_from_page(page, std::nullopt, BASE)) {
        tevlo::fuzz::require(!comment.article_title.empty() && !comment.article_url.empty() && !comment.author.empty(),
                             "comment without article or author");
        tevlo::fuzz::require(ids.insert(comment.comment_id).second, "comment listed twice");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (tevlo::fuzz::use_test_time_zone(), true);
    (void)ready;
    // The document is built inside the callback, so a page refused during parsing is handled like
    // one refused while being read. Both checks share the one parsed tree.
    tevlo::fuzz::read_page([&] {
        const html::Document page(tevlo::fuzz::text_of(data, size));
        check_articles(page);
        check_comments(page);
    });
    return 0;
}
