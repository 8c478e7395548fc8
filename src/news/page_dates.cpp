/*
 * Reads the time a page declares about itself. The two extractors differ only in their selectors
 * and JSON-LD key and share declared_page_time, which tries the meta elements first and the
 * JSON-LD scripts after them.
 */
#include "news/page_dates.h"

#include "core/json_text.h"
#include "news/html.h"
#include "text/text.h"

#include <initializer_list>

namespace tevlo::news {

bool _has_explicit_publication_time(const Article& article) {
    return text::_has_explicit_datetime(article.published_iso, article.published_text);
}

namespace {

// The first readable time among the first matches of each meta selector, else
// the first readable JSON-LD value under `json_ld_key`.
text::DateTimePair declared_page_time(std::string_view html, std::initializer_list<std::string_view> meta_selectors,
                                      std::string_view json_ld_key) {
    const html::Document page(html);
    // The order of the selectors is their rank. Only the first element matching a selector is
    // tried; if its content is no readable time, the search moves on to the next selector, not to
    // a second match.
    for (const std::string_view selector : meta_selectors) {
        if (const auto meta = page.select_first(selector)) {
            if (text::DateTimePair found = text::_parse_iso_datetime_value(meta->attr("content")); !found.iso.empty()) {
                return found;
            }
        }
    }
    for (const html::Element& script : page.select(R"(script[type="application/ld+json"])")) {
        const std::string data = script.inner_text();
        // An empty or malformed script is skipped on its own, so a broken block does not hide a
        // time in a later one.
        if (text::trim(data).empty()) {
            continue;
        }
        const auto payload = core::parse_json_bounded(data);
        if (!payload) {
            continue;
        }
        // Unreadable values are passed over, so with "soon" followed by a valid ISO time the
        // second one is returned.
        for (const std::string& value : text::_iter_json_ld_values(*payload, json_ld_key)) {
            if (text::DateTimePair found = text::_parse_iso_datetime_value(value); !found.iso.empty()) {
                return found;
            }
        }
    }
    return {};
}

}  // namespace

text::DateTimePair _extract_publication_datetime_from_html(std::string_view html) {
    return declared_page_time(html,
                              {R"(meta[property="article:published_time"])", R"(meta[name="article:published_time"])",
                               R"(meta[itemprop="datePublished"])", R"(meta[property="og:article:published_time"])"},
                              "datePublished");
}

text::DateTimePair _extract_modified_datetime_from_html(std::string_view html) {
    return declared_page_time(html,
                              {R"(meta[property="article:modified_time"])", R"(meta[name="article:modified_time"])",
                               R"(meta[itemprop="dateModified"])"},
                              "dateModified");
}

}  // namespace tevlo::news
