/*
 * Turns a news front page into article and recent comment records and then fills in publication
 * times the page does not give exactly. The parse functions walk the matching elements in page
 * order, drop incomplete or repeated entries and stop at the caller's limit. Times are added by
 * separate passes that change the finished records in place: one looks them up in known times by
 * key, the other takes them from the previous records or from a fetched detail page. These passes
 * find their entries by the title, address or comment id that parsing has set, so parsing comes
 * first.
 */
#include "news/front_page.h"

#include "news/news_session.h"
#include "news/page_dates.h"
#include "text/text.h"

#include <map>
#include <set>

namespace tevlo::news {

namespace {

// Used both inside one card and across the whole page, so the two passes of the article parser
// agree on what a title link is.
constexpr std::string_view TITLE_LINK_SELECTOR = "h2.post-box-title a, h2.entry-title a";

// Has to match a whole text piece: "neueste  KOMMENTARE" counts as the heading, while a sentence
// that merely mentions the words does not.
const text::Regex& comments_heading() {
    static const text::Regex& pattern = text::static_regex(R"(^\s*Neueste\s+Kommentare\s*$)", text::Regex::CaseInsensitive);
    return pattern;
}

// The blank before the word is required, so "Anna zu" becomes "Anna" but a name such as "Simon"
// keeps its ending.
const text::Regex& trailing_connector() {
    static const text::Regex& pattern = text::static_regex(R"(\s+(zu|bei|on)\s*$)", text::Regex::CaseInsensitive);
    return pattern;
}

// The text piece a link consists of, directly or through a chain of single
// children; absent when the link holds anything else.
std::optional<html::Node> single_text_of(const html::Element& link) {
    html::Node node = link;
    for (;;) {
        if (node.is_text()) {
            return node;
        }
        // A markup comment is neither text nor element and ends the search here.
        const auto element = node.as_element();
        if (!element) {
            return std::nullopt;
        }
        // Blank text between tags counts as a child too. A link holding just <b>Titel</b> gives
        // "Titel"; with a space after the closing tag it has two children and gives nothing, as
        // does an empty link.
        const auto children = element->child_nodes();
        if (children.size() != 1) {
            return std::nullopt;
        }
        node = children.front();
    }
}

// A detail page too large to read leaves the front page's time in place.
template <typename Read>
text::DateTimePair unless_too_large(Read read) {
    // The empty pair looks to the callers like a page without a time, so the record stays as it
    // was. Other exceptions pass through.
    try {
        return read();
    } catch (const html::PageTooLarge&) {
        return {};
    }
}

}  // namespace

// The lazy-loading attributes are asked before src, which on such images often holds just a
// placeholder. A blank value counts as missing and the next name is tried; without an image or a
// value the result is empty.
std::string _resolve_image_url(const std::optional<html::Element>& image, std::string_view base) {
    if (!image) {
        return {};
    }
    for (const char* name : {"data-lazy-src", "data-src", "src"}) {
        if (const std::string value = text::trim(image->attr(name)); !value.empty()) {
            return text::resolve_url(base, value);
        }
    }
    return {};
}

// Address and title are required and both come from the link; without either there is no article.
// The container is optional and adds image, summary and date, which stay empty if it or the
// matching element is missing.
std::optional<Article> _build_article_from_container(const std::optional<html::Element>& container,
                                                     const html::Element& title_link, std::string_view base) {
    Article article;
    article.url = normalize_article_url(title_link.attr("href"), base);
    if (article.url.empty()) {
        return std::nullopt;
    }
    article.title = title_link.clean_text();
    if (article.title.empty()) {
        return std::nullopt;
    }
    std::optional<html::Element> image;
    std::optional<html::Element> summary;
    std::optional<html::Element> date;
    if (container) {
        image = container->select_first(".post-thumbnail img, img");
        summary = container->select_first(".entry p, .post-excerpt, .entry");
        date = container->select_first(".tie-date, time, .post-meta .date");
    }
    if (date) {
        article.published_text = date->clean_text();
        // The machine-readable attribute takes precedence over the visible text. If it is blank or
        // cannot be read, the visible text set above stays and is parsed below.
        if (const std::string stamp = text::trim(date->attr("datetime")); !stamp.empty()) {
            if (text::DateTimePair parsed = text::_parse_iso_datetime_value(stamp); !parsed.text.empty()) {
                article.published_text = std::move(parsed.text);
                article.published_iso = std::move(parsed.iso);
            }
        }
    }
    // Also reached when the stamp gave a text but no iso value; that text is then what gets
    // parsed.
    if (article.published_iso.empty()) {
        article.published_iso = text::parse_publication_datetime(article.published_text).iso;
    }
    article.image_url = _resolve_image_url(image, base);
    article.summary = summary ? summary->clean_text() : std::string();
    article.read = true;
    return article;
}

// The temporary document lives until the inner call returns, which covers all use of the elements
// taken from it.
std::vector<Article> _parse_articles_from_html(std::string_view html, ParseLimit limit, std::string_view base) {
    return _parse_articles_from_page(html::Document(html), limit, base);
}

// Cards are tried first. Title links anywhere on the page are used if the cards gave no article at
// all, so a single usable card is enough to skip the second pass.
std::vector<Article> _parse_articles_from_page(const html::Document& page, ParseLimit limit, std::string_view base) {
    std::vector<Article> articles;
    std::set<std::string> taken_urls;
    // Adds the article unless it is empty or already listed; true at the limit.
    const auto take = [&](const std::optional<html::Element>& container, const html::Element& link) {
        auto article = _build_article_from_container(container, link, base);
        // An address seen before is dropped, so the first entry on the page wins. The set takes
        // its own copy of the address before the article is moved away.
        if (article && taken_urls.insert(article->url).second) {
            articles.push_back(std::move(*article));
        }
        return limit_reached(articles.size(), limit);
    };

    for (const html::Element& card : page.select("article.item-list")) {
        const auto link = card.select_first(TITLE_LINK_SELECTOR);
        if (link && take(card, *link)) {
            break;
        }
    }
    // The set of taken addresses is still empty here, because an address enters it only together
    // with an article. The second pass therefore starts afresh. A link outside any article element
    // is built without a container.
    if (articles.empty()) {
        for (const html::Element& link : page.select(TITLE_LINK_SELECTOR)) {
            if (take(link.closest("article"), link)) {
                break;
            }
        }
    }
    if (articles.empty()) {
        throw NewsServiceError(core::FetchStatus::warning, "Es wurden keine gueltigen Artikel-Links erkannt.");
    }
    return articles;
}

// Looks for the comment widget by class or id and, if that gives no items, for a list that follows
// the German heading text.
std::vector<html::Element> _find_recent_comment_items(const html::Document& page) {
    std::vector<html::Element> items;
    for (const html::Element& box : page.select(".widget_recent_comments, #recentcomments")) {
        // A #recentcomments list inside a .widget_recent_comments box is searched twice, so the
        // same item can be listed twice. The comment parser drops the repeat by its id.
        const auto found = box.select("li.recentcomments, li");
        items.insert(items.end(), found.begin(), found.end());
    }
    if (!items.empty()) {
        return items;
    }
    for (const html::Node& text : page.text_nodes()) {
        if (!comments_heading().full_match(text.text())) {
            continue;
        }
        // The list must come after the element that directly holds the heading text, as a later
        // sibling or inside one. Siblings without list items are passed over, and if none has any,
        // the search goes on with the next matching text.
        const auto holder = text.parent();
        for (auto sibling = holder ? holder->next_sibling_element() : std::nullopt; sibling;
             sibling = sibling->next_sibling_element()) {
            if (auto list_items = sibling->select("li"); !list_items.empty()) {
                return list_items;
            }
        }
    }
    return {};
}

// Tries three sources in turn: the element marked as author, the text in front of the title link,
// and the whole item text with the title cut off its end. The title and item text must be
// whitespace-collapsed like the texts they are compared with.
std::string _extract_comment_author(const html::Element& item, std::string_view article_title,
                                    std::string_view item_text) {
    std::string author;
    const auto author_element = item.select_first(".comment-author-link");
    if (author_element) {
        author = author_element->clean_text();
    }
    if (author.empty()) {
        std::optional<html::Node> title_text;
        for (const html::Element& link : item.select("a")) {
            const auto text = single_text_of(link);
            // A title split over several text pieces gives no single text, so such a link is
            // passed over and the item text is used below. An empty title is found in any text.
            if (text && text::collapse_whitespace(text->text()).find(article_title) != std::string::npos) {
                title_text = text;
                break;
            }
        }
        if (title_text) {
            // Collects the pieces up to the title, joined by single blanks: "Anna", "zu", then the
            // title gives "Anna zu", from which the connector is removed below.
            for (const html::Node& piece : item.text_nodes()) {
                if (piece == *title_text) {
                    break;
                }
                if (const std::string words = text::collapse_whitespace(piece.text()); !words.empty()) {
                    author += (author.empty() ? "" : " ") + words;
                }
            }
        } else {
            author = item_text;
            // With the item text "Anna zu Titel" (13 bytes) and the title "Titel" (5), erasing
            // from position 8 leaves "Anna zu ". A title elsewhere in the text is left alone.
            if (!article_title.empty() && author.ends_with(article_title)) {
                author.erase(author.size() - article_title.size());
            }
        }
    }
    // Applied to the author whatever its source, so a name from the marked element also loses a
    // trailing connector.
    author = text::trim(trailing_connector().replace_all(author, ""));
    return author.empty() ? "Unbekannt" : author;
}

std::vector<RecentComment> _parse_recent_comments_from_html(std::string_view html, ParseLimit limit,
                                                            std::string_view base) {
    return _parse_recent_comments_from_page(html::Document(html), limit, base);
}

std::vector<RecentComment> _parse_recent_comments_from_page(const html::Document& page, ParseLimit limit,
                                                            std::string_view base) {
    std::vector<RecentComment> comments;
    std::set<std::string> taken_ids;
    // Items come in page order and may contain repeats. One without a link cannot name an article
    // and is skipped.
    for (const html::Element& item : _find_recent_comment_items(page)) {
        const auto links = item.select("a[href]");
        if (links.empty()) {
            continue;
        }
        // An item may link the author's site before the article, so the last link is taken as the
        // article. With a single link, that one is it.
        const html::Element& article_link = links.back();
        RecentComment comment;
        comment.article_title = article_link.clean_text();
        comment.comment_url = normalize_comment_url(text::trim(article_link.attr("href")), base);
        // The article address is derived from the comment address, so the order of these two steps
        // matters.
        comment.article_url = normalize_article_url(comment.comment_url, base);
        comment.raw_text = item.clean_text();
        comment.author = _extract_comment_author(item, comment.article_title, comment.raw_text);
        // The id is built from the record itself, so the fields above are filled first.
        comment.comment_id = build_comment_id(comment_id_parts(comment));
        // The id is recorded last in this test, so an item without title or article address does
        // not block a later complete one with the same id.
        if (comment.article_title.empty() || comment.article_url.empty() ||
            !taken_ids.insert(comment.comment_id).second) {
            continue;
        }
        comment.read = true;
        comments.push_back(std::move(comment));
        if (limit_reached(comments.size(), limit)) {
            break;
        }
    }
    return comments;
}

// Matches by a key made from the title, not by address. An article whose own time counts as
// explicit keeps it; otherwise iso value and text are replaced together so that they belong to the
// same time.
void _apply_known_article_times(std::vector<Article>& articles, const KnownTimes& known_times) {
    for (Article& article : articles) {
        const auto found = known_times.find(_known_article_key(article.title));
        if (found != known_times.end() && !_has_explicit_publication_time(article)) {
            article.published_iso = found->second.iso;
            article.published_text = found->second.text;
        }
    }
}

// The key holds author and article title, so several comments by one author on the same article
// get the same time. A time already present is kept.
void _apply_known_comment_times(std::vector<RecentComment>& comments, const KnownTimes& known_times) {
    for (RecentComment& comment : comments) {
        const auto found = known_times.find(_known_comment_key(comment.author, comment.article_title));
        if (found != known_times.end() && comment.published_iso.empty()) {
            comment.published_iso = found->second.iso;
        }
    }
}

// The previous record's explicit time comes first, even before one on the new article, then the
// article's own, and a request is made just when both are missing. A failed fetch or a page
// without a time changes nothing.
void _enrich_article_publication_times(std::vector<Article>& articles, const std::vector<Article>* cached_articles,
                                       NewsSession& session) {
    std::map<std::string, const Article*> cached_by_url;
    if (cached_articles) {
        for (const Article& cached : *cached_articles) {
            // The map points into the caller's vector, which must not change during this call. If
            // an address occurs twice, the later record counts.
            cached_by_url[cached.url] = &cached;
        }
    }
    for (Article& article : articles) {
        if (const auto cached = cached_by_url.find(article.url);
            cached != cached_by_url.end() && _has_explicit_publication_time(*cached->second)) {
            article.published_iso = cached->second->published_iso;
            article.published_text = cached->second->published_text;
            continue;
        }
        if (_has_explicit_publication_time(article)) {
            continue;
        }
        const auto page = session._fetch_detail_page(article.url);
        if (!page) {
            continue;
        }
        if (text::DateTimePair found = unless_too_large([&] { return _extract_publication_datetime_from_html(*page); });
            !found.iso.empty()) {
            article.published_iso = std::move(found.iso);
            article.published_text = std::move(found.text);
        }
    }
}

// Finds the comment by the address part after "#": for "/beitrag/#comment-12" that is the element
// with the id "comment-12". Without such a part the result is empty and the page is not parsed.
text::DateTimePair _extract_comment_datetime_from_html(std::string_view html, std::string_view comment_url) {
    const std::size_t hash = comment_url.find('#');
    if (hash == std::string_view::npos || hash + 1 == comment_url.size()) {
        return {};
    }
    const std::string_view fragment = comment_url.substr(hash + 1);
    const html::Document page(html);
    std::optional<html::Element> anchor;
    for (const html::Element& element : page.select("[id]")) {
        // Comparing the attribute directly also works for ids with characters that have a meaning
        // in selectors. The first match counts.
        if (element.attr("id") == fragment) {
            anchor = element;
            break;
        }
    }
    if (!anchor) {
        return {};
    }
    std::vector<html::Element> candidates;
    // The anchored element may carry the stamp itself and is then tried before the elements inside
    // it.
    if (anchor->attribute("datetime")) {
        candidates.push_back(*anchor);
    }
    const auto inside = anchor->select("time, .comment-date, .comment-meta, .commentmetadata, [datetime]");
    candidates.insert(candidates.end(), inside.begin(), inside.end());
    // For each candidate the attribute is tried before the visible text, and the first readable
    // time ends the search. An unreadable attribute does not rule out the text of the same
    // element.
    for (const html::Element& candidate : candidates) {
        if (const std::string stamp = text::trim(candidate.attr("datetime")); !stamp.empty()) {
            if (text::DateTimePair parsed = text::_parse_iso_datetime_value(stamp); !parsed.iso.empty()) {
                return parsed;
            }
        }
        if (text::DateTimePair parsed = text::parse_publication_datetime(candidate.clean_text()); !parsed.iso.empty()) {
            return parsed;
        }
    }
    return {};
}

void _enrich_comment_publication_times(std::vector<RecentComment>& comments,
                                       const std::vector<RecentComment>* cached_comments, NewsSession& session) {
    std::map<std::string, const RecentComment*> cached_by_id;
    if (cached_comments) {
        for (const RecentComment& cached : *cached_comments) {
            // Records without an id are left out, as they would all share the empty key.
            if (!cached.comment_id.empty()) {
                cached_by_id[cached.comment_id] = &cached;
            }
        }
    }
    // Pages by article address, so three comments on one article cost one request. A failed fetch
    // is stored as an empty page and is not repeated for the next comment.
    std::map<std::string, std::string> pages;
    for (RecentComment& comment : comments) {
        if (const auto cached = cached_by_id.find(comment.comment_id);
            cached != cached_by_id.end() && !cached->second->published_iso.empty()) {
            comment.published_iso = cached->second->published_iso;
            continue;
        }
        if (comment.comment_url.empty()) {
            continue;
        }
        auto page = pages.find(comment.article_url);
        if (page == pages.end()) {
            page = pages.emplace(comment.article_url, session._fetch_detail_page(comment.article_url).value_or(""))
                       .first;
        }
        if (page->second.empty()) {
            continue;
        }
        // The stored page is searched anew for each comment, because each has its own anchor.
        if (text::DateTimePair found = unless_too_large(
                [&] { return _extract_comment_datetime_from_html(page->second, comment.comment_url); });
            !found.iso.empty()) {
            comment.published_iso = std::move(found.iso);
        }
    }
}

}  // namespace tevlo::news
