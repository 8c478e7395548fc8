/*
 * Compares the bare gumbo parse of a front page with parsing it and reading cards and comments
 * through selectors. Both benchmarks use the same page, which front_page() builds once, so the
 * difference between their times is the cost of the wrapper, the selection and the text cleaning.
 * read_front_page does one full pass and returns its counts, and BM_ParseAndSelect reports an
 * error when these do not fit the page.
 */
#include "front_page_fixture.h"
#include "news/html.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using tevlo::news::html::Document;
using tevlo::news::html::Element;

// Built at the first call and kept for the run. The benchmarks call it before their loops, so
// building is not timed.
const std::string& front_page() {
    static const std::string html = tevlo::benchmarks::front_page_html();
    return html;
}

// What the scraper reads from a front page, as a total that cannot be
// optimised away, with the counts that show the selectors found everything.
struct Reading {
    std::size_t cards = 0;
    std::size_t comments = 0;
    std::size_t links = 0;
    std::size_t bytes = 0;
};

// Parses anew at each call, so the parse is part of every timed pass. A part that a card lacks
// adds no bytes and is no error.
Reading read_front_page(const std::string& html) {
    Reading reading;
    const Document document(html);
    for (const Element& card : document.select("article.item-list")) {
        ++reading.cards;
        if (const std::optional<Element> link = card.select_first("h2.post-box-title a, h2.entry-title a")) {
            reading.bytes += link->clean_text().size() + link->attr("href").size();
        }
        // Reads data-lazy-src because src holds a placeholder for pictures that load late.
        if (const std::optional<Element> image = card.select_first(".post-thumbnail img, img")) {
            reading.bytes += image->attr("data-lazy-src").size() + image->clean_text().size();
        }
        if (const std::optional<Element> excerpt = card.select_first(".entry p, .post-excerpt, .entry")) {
            reading.bytes += excerpt->clean_text().size();
        }
        if (const std::optional<Element> date = card.select_first(".tie-date, time, .post-meta .date")) {
            reading.bytes += date->clean_text().size();
        }
    }
    // On this page the selector fits both the widget and the list inside it. Reading just the
    // first match gives 100 comments; reading both would give 200.
    const std::vector<Element> widgets = document.select(".widget_recent_comments, #recentcomments");
    if (!widgets.empty()) {
        for (const Element& item : widgets.front().select("li.recentcomments, li")) {
            ++reading.comments;
            for (const Element& link : item.select("a[href]")) {
                ++reading.links;
                reading.bytes += link.attr("href").size();
            }
            reading.bytes += item.clean_text().size();
        }
    }
    return reading;
}

void BM_GumboBareParse(benchmark::State& state) {
    const std::string& html = front_page();
    for (auto _ : state) {
        // The caller owns the output and has to release it with the options it was made with, here
        // the defaults. Freeing the tree counts towards the time.
        GumboOutput* output = gumbo_parse(html.c_str());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_GumboBareParse)->Unit(benchmark::kMillisecond);

void BM_ParseAndSelect(benchmark::State& state) {
    const std::string& html = front_page();
    Reading reading;
    for (auto _ : state) {
        reading = read_front_page(html);
        benchmark::DoNotOptimize(reading.bytes);
    }
    // Looks at the last pass. A selector that finds too little would make the benchmark look fast,
    // so wrong counts turn into an error and not a figure.
    if (reading.cards != 100 || reading.comments != 100 || reading.links != 100) {
        state.SkipWithError("the selectors missed part of the front page");
    }
    // Passes times page size, from which the library works out bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
    state.counters["cards"] = static_cast<double>(reading.cards);
    state.counters["comments"] = static_cast<double>(reading.comments);
}
BENCHMARK(BM_ParseAndSelect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
