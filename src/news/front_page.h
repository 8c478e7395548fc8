#pragma once

#include "text/dates.h"
#include "news/html.h"
#include "news/known_entry_times.h"
#include "news/parse_limit.h"
#include "news/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news {

class NewsSession;

// The articles of the front page in page order; throws NewsServiceError
// ("warning") when the page holds none. Addresses resolve against `base`.
std::vector<Article> _parse_articles_from_html(std::string_view html, ParseLimit limit, std::string_view base);
std::vector<Article> _parse_articles_from_page(const html::Document& page, ParseLimit limit, std::string_view base);
// The recent comments of the front page in page order, possibly none.
std::vector<RecentComment> _parse_recent_comments_from_html(std::string_view html, ParseLimit limit,
                                                            std::string_view base);
std::vector<RecentComment> _parse_recent_comments_from_page(const html::Document& page, ParseLimit limit,
                                                            std::string_view base);

std::optional<Article> _build_article_from_container(const std::optional<html::Element>& container,
                                                     const html::Element& title_link, std::string_view base);
std::string _resolve_image_url(const std::optional<html::Element>& image, std::string_view base);
std::vector<html::Element> _find_recent_comment_items(const html::Document& page);
std::string _extract_comment_author(const html::Element& item, std::string_view article_title,
                                    std::string_view item_text);
text::DateTimePair _extract_comment_datetime_from_html(std::string_view html, std::string_view comment_url);

void _apply_known_article_times(std::vector<Article>& articles, const KnownTimes& known_times);
void _apply_known_comment_times(std::vector<RecentComment>& comments, const KnownTimes& known_times);

// Complete missing exact times from the previous fetch's records or, failing
// that, from the entries' own pages (one request per page, one after another).
void _enrich_article_publication_times(std::vector<Article>& articles, const std::vector<Article>* cached_articles,
                                       NewsSession& session);
void _enrich_comment_publication_times(std::vector<RecentComment>& comments,
                                       const std::vector<RecentComment>* cached_comments, NewsSession& session);

}  // namespace tevlo::news
