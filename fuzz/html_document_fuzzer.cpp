// The parsed document and its selector engine. The first line is a selector
// list, the rest the page; every match is read the ways the page readers read
// elements.

#include "fuzz_support.h"

#include "news/html.h"

namespace {

using namespace tevlo::news;

// Matches past these are only counted: reading each one walks its subtree,
// and the first ones already take every path.
constexpr std::size_t READ_MATCHES = 32;

void read_element(const html::Element& element, std::string_view selectors) {
    tevlo::fuzz::require(!element.tag_name().empty(), "element without a name");
    (void)element.attr("href");
    (void)element.has_class("entry");
    (void)element.clean_text();
    (void)element.inner_text();
    (void)element.closest("article");
    (void)element.next_sibling_element();
    for (const html::Node& child : element.child_nodes()) {
        if (const auto child_element = child.as_element()) {
            tevlo::fuzz::require(child_element->parent() == element, "child with another parent");
        }
    }
    const auto inside = element.select(selectors);
    const auto first = element.select_first(selectors);
    tevlo::fuzz::require(inside.empty() == !first.has_value(), "first match differs from the matches");
    tevlo::fuzz::require(!first || *first == inside.front(), "first match is not the first");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [selectors, markup] = tevlo::fuzz::split_first_line(tevlo::fuzz::text_of(data, size));
    tevlo::fuzz::read_page([&, selectors = selectors, markup = markup] {
        const html::Document page(markup);
        const auto found = page.select(selectors);
        const auto first = page.select_first(selectors);
        tevlo::fuzz::require(found.empty() == !first.has_value(), "first match differs from the matches");
        for (std::size_t i = 0; i < found.size() && i < READ_MATCHES; ++i) {
            read_element(found[i], selectors);
        }
        for (const html::Node& piece : page.text_nodes()) {
            tevlo::fuzz::require(piece.is_text(), "text piece that is no text");
        }
        (void)page.root().clean_text();
    });
    return 0;
}
