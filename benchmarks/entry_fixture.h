/*
 * Builds deterministic lists of entries in which the number alone decides titles, addresses and
 * ids. Two calls with overlapping ranges therefore produce equal entries for the shared numbers,
 * and the caller sets the overlap through the offset.
 */
#pragma once

#include "news/records.h"

#include <string>

namespace tevlo::benchmarks {

// 100 articles, 100 comments and 100 service entries, numbered from `offset`;
// every third service entry is a council meeting.
inline news::EntryLists held_entries(int offset) {
    news::EntryLists lists;
    for (int i = offset; i < offset + 100; ++i) {
        const std::string n = std::to_string(i);
        news::Article article;
        article.title = "Artikel " + n;
        article.url = "https://news.tevlo.example/artikel-" + n + "/";
        article.published_iso = "2026-12-14T10:00";
        lists.articles.push_back(article);
        news::RecentComment comment;
        comment.author = "Leser " + n;
        // The comment refers to the article of the same number, so links within one set agree.
        comment.article_title = article.title;
        comment.article_url = article.url;
        comment.comment_url = article.url + "#comment-" + n;
        comment.comment_id = comment.comment_url;
        lists.comments.push_back(comment);
        news::ServiceEntry entry;
        // With offset 0 the numbers 0, 3, ... 99 give 34 meetings and 66 jobs.
        entry.category = i % 3 == 0 ? "meetings" : "jobs";
        entry.category_label = i % 3 == 0 ? "Sitzung" : "Job";
        entry.title = "Eintrag " + n;
        // The service entries share one address; title and entry_id tell them apart.
        entry.url = "https://news.tevlo.example/jobs-2/";
        entry.entry_id = "id-" + n;
        entry.event_iso = i % 3 == 0 ? "2026-12-20T19:00" : "";
        lists.service_entries.push_back(entry);
    }
    return lists;
}

}  // namespace tevlo::benchmarks
