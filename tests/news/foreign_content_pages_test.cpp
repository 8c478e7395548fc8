/*
 * Checks that SVG and MathML inside a news page do not disturb what the front page parser
 * extracts. The first test generates pages of many cards, each with the same decoration, and
 * compares the parsed article addresses with the title links found in a plain gumbo tree of the
 * same HTML. The second feeds in a single recent comment whose item ends with an SVG link. Both go
 * through the parser's functions for HTML text, with no network involved.
 */
#include "news/front_page.h"

#include <gtest/gtest.h>

#include <gumbo.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news {
namespace {

// Relative links in the test pages are resolved against this address.
constexpr std::string_view BASE = "https://news.tevlo.example/";

// Each card gets its own address, so a lost, doubled or swapped card changes the list.
std::string article_url(std::size_t n) {
    return "https://news.tevlo.example/2024/05/05/artikel-" + std::to_string(n) + "/";
}

// The decoration sits inside the card, between the date and the text, so an element left open
// there would take in the rest of the card and the cards after it.
std::string front_page(std::size_t cards, std::string_view decoration) {
    std::string html = "<!DOCTYPE html><html><body><div class=\"post-listing\">\n";
    for (std::size_t n = 0; n < cards; ++n) {
        html += "<article class=\"item-list\"><h2 class=\"post-box-title\"><a href=\"" + article_url(n) +
                "\">Artikel " + std::to_string(n) + "</a></h2>\n<span class=\"tie-date\">5. Mai 2024</span>" +
                std::string(decoration) + "\n<div class=\"entry\"><p>Kurzer Text.</p></div></article>\n";
    }
    return html + "</div></body></html>";
}

// Where gumbo alone, without our nesting guard, puts the title links.
std::vector<std::string> title_links_of_bare_gumbo(const std::string& html) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    std::vector<std::string> urls;
    // An explicit stack instead of recursion, so the depth of the tree does not use up the call
    // stack.
    std::vector<const GumboNode*> pending{output->root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        // v.element is valid for element nodes alone; text and comments use another member of the
        // union.
        if (node->type != GUMBO_NODE_ELEMENT) {
            continue;
        }
        const GumboElement& element = node->v.element;
        const GumboNode* parent = node->parent;
        // Takes links directly below an h2, which leaves out the share links in the decoration.
        // The parent's type is checked first because a parent can also be the document node.
        if (element.tag == GUMBO_TAG_A && parent->type == GUMBO_NODE_ELEMENT && parent->v.element.tag == GUMBO_TAG_H2) {
            // gumbo returns null for a missing attribute, so this relies on the title links having
            // an href, as front_page() writes them.
            urls.emplace_back(gumbo_get_attribute(&element.attributes, "href")->value);
        }
        // Pushed last to first, so that they are popped in document order, which the later
        // comparison depends on. The condition tests before it decrements: length 3 visits 2, 1,
        // 0, and length 0 visits nothing, without the unsigned index wrapping.
        for (std::size_t i = element.children.length; i-- > 0;) {
            pending.push_back(static_cast<const GumboNode*>(element.children.data[i]));
        }
    }
    // The addresses were copied into strings before this, since the attribute values are freed
    // with the tree.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return urls;
}

// Icons and formulas hold elements whose content is HTML again; once they
// are closed they must not stay open, or hundreds of them nest the page deep
// enough for cards to be cut off.
TEST(FrontPageForeignContent, IconsAndFormulasInEveryCardLoseNoArticle) {
    struct Case {
        std::string_view name;
        std::size_t cards;
        std::string decoration;
    };
    const std::string share_icon =
        "<svg class=\"icon\" viewBox=\"0 0 24 24\"><title>Teilen</title><path d=\"M4 12h16\"/></svg>";
    // The counts give 150 icons in each icon case, the share bar reaching it with 50 cards of
    // three. The formula brings five such elements per card, 750 in the page.
    const std::vector<Case> cases = {
        {"titled icon", 150,
         "<svg class=\"icon\" viewBox=\"0 0 24 24\" role=\"img\"><title>Uhrzeit</title>"
         "<path d=\"M12 2a10 10 0 1 0 0 20\"/></svg>"},
        {"share bar of three titled icons", 50,
         "<div class=\"share\"><a href=\"https://facebook.example/\">" + share_icon +
             "</a><a href=\"https://mail.example/\">" + share_icon + "</a><a href=\"https://print.example/\">" +
             share_icon + "</a></div>"},
        {"icon with description and HTML fallback", 150,
         "<svg viewBox=\"0 0 24 24\"><desc>Ein Pfeil</desc><foreignObject width=\"24\" height=\"24\">"
         "<span>&rarr;</span></foreignObject></svg>"},
        {"formula", 150,
         "<math><mi>x</mi><mo>=</mo><mn>2</mn><ms>a</ms><mtext>Meter</mtext></math>"},
    };
    for (const Case& c : cases) {
        const std::string html = front_page(c.cards, c.decoration);
        const std::vector<std::string> bare = title_links_of_bare_gumbo(html);
        // The reference has to be complete first: if gumbo itself lost cards, a match with it
        // would prove nothing.
        ASSERT_EQ(bare.size(), c.cards) << c.name;
        std::vector<std::string> found;
        for (const Article& article : _parse_articles_from_html(html, std::nullopt, BASE)) {
            found.push_back(article.url);
        }
        EXPECT_EQ(found.size(), bare.size()) << c.name;
        // Comparing to a bool keeps the failure message to the case name instead of printing both
        // lists.
        EXPECT_TRUE(found == bare) << c.name << ": other articles or another order";
    }
}

// The article link of a comment is the item's last link, and an SVG link
// after it, as a reply icon brings, is no candidate.
TEST(FrontPageForeignContent, AnSvgLinkAfterTheArticleLinkOfACommentIsNotTaken) {
    const std::string html =
        "<!DOCTYPE html><html><body><ul id=\"recentcomments\"><li class=\"recentcomments\">"
        "<span class=\"comment-author-link\">Anna</span> bei <a href=\"/faehre/#comment-12\">Neue Fähre</a>"
        "<svg class=\"icon\" viewBox=\"0 0 24 24\"><a href=\"#antworten\"><title>Antworten</title>"
        "<path d=\"M4 12h16\"/></a></svg></li></ul></body></html>";
    // Taking the SVG link would give an address ending in #antworten and the title Antworten. The
    // expected link is relative and must keep its fragment when it is resolved.
    const std::vector<RecentComment> comments = _parse_recent_comments_from_html(html, std::nullopt, BASE);
    ASSERT_EQ(comments.size(), 1U);
    EXPECT_EQ(comments[0].article_title, "Neue Fähre");
    EXPECT_EQ(comments[0].comment_url, "https://news.tevlo.example/faehre/#comment-12");
    EXPECT_EQ(comments[0].author, "Anna");
}

}  // namespace
}  // namespace tevlo::news
