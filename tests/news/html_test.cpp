#include "news/html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tevlo::news::html {
namespace {

using namespace std::string_view_literals;

using Ids = std::vector<std::string>;

Ids ids_of(const std::vector<Element>& elements) {
    Ids ids;
    for (const Element& element : elements) {
        ids.emplace_back(element.attr("id"));
    }
    return ids;
}

std::string repeat(std::string_view piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

std::size_t depth_of(const Element& element) {
    std::size_t depth = 0;
    for (std::optional<Element> ancestor = element.parent(); ancestor; ancestor = ancestor->parent()) {
        ++depth;
    }
    return depth;
}

// How many times the processor time `work` takes on `large` exceeds that on
// `small`, each timed as the fastest of three runs (other work on the machine
// only ever adds time). Two sizes measured in the same run make the check
// independent of the machine's speed and of sanitizers.
double cost_ratio(const std::string& small, const std::string& large,
                  const std::function<void(const std::string&)>& work) {
    const auto fastest = [&work](const std::string& input) {
        double best = std::numeric_limits<double>::max();
        for (int run = 0; run < 3; ++run) {
            const std::clock_t start = std::clock();
            work(input);
            best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        }
        return best;
    };
    const double small_seconds = fastest(small);
    return fastest(large) / std::max(small_seconds, 1e-6);
}

constexpr std::string_view FRONT_PAGE = R"(<!DOCTYPE html>
<html><head>
<meta property="article:published_time" content="2024-05-05T10:00:00+02:00" id="m1">
<meta property="og:title" content="Titel" id="m2">
</head><body>
<div id="main" class="content	wide">
  <article class="item-list" id="a1">
    <h2 class="post-box-title" id="h1"><a href="/eins" id="l1">Eins</a></h2>
    <span class="tie-date" id="d1">5. Mai 2024</span>
  </article>
  <article class="item-list
                  featured" id="a2" data-kind='lead'>
    <h2 class="entry-title" id="h2"><a href="/zwei" id="l2" title="Zwei, drei">Zwei</a></h2>
  </article>
  <article class="item-listing" id="a3"><p id="p3">Kein Treffer</p></article>
</div>
<ul class="widget_recent_comments" id="recentcomments">
  <li class="recentcomments" id="c1"><a href="/eins/#comment-1" id="cl1">Eins</a></li>
  <li class="recent comments" id="c2"><a id="cl2">kein Link</a></li>
</ul>
<Tevlo-Card id="t1" data-x="1"><a href="/karte" id="tl">Karte</a></Tevlo-Card>
</body></html>)";

TEST(HtmlSelect, SelectorFormsFindTheirElementsInDocumentOrder) {
    struct Case {
        std::string_view selector;
        Ids ids;
    };
    const std::vector<Case> cases = {
        {"article", {"a1", "a2", "a3"}},
        {"ARTICLE", {"a1", "a2", "a3"}},
        // Class tokens match whole, across any ASCII whitespace.
        {".item-list", {"a1", "a2"}},
        {".featured", {"a2"}},
        {".wide", {"main"}},
        {"#main", {"main"}},
        {"[data-kind]", {"a2"}},
        {"[DATA-KIND]", {"a2"}},
        {"[data-kind=lead]", {"a2"}},
        {"[data-kind=\"lead\"]", {"a2"}},
        {"[data-kind='lead']", {"a2"}},
        {"[ data-kind = \"lead\" ]", {"a2"}},
        {"[data-kind=Lead]", {}},
        {"[data-kind=\"\"]", {}},
        {"[title=\"Zwei, drei\"]", {"l2"}},
        {"li.recentcomments", {"c1"}},
        {"article.item-list", {"a1", "a2"}},
        {"article.item-list.featured#a2[data-kind]", {"a2"}},
        {"meta[property=\"article:published_time\"]", {"m1"}},
        {"h2.post-box-title a", {"l1"}},
        {"#main a", {"l1", "l2"}},
        {"div article h2 a", {"l1", "l2"}},
        {"ul a", {"cl1", "cl2"}},
        {"li li", {}},
        {"#main *", {"a1", "h1", "l1", "d1", "a2", "h2", "l2", "a3", "p3"}},
        {".widget_recent_comments li a[href]", {"cl1"}},
        // Lists give document order, each element once.
        {"h2.post-box-title a, h2.entry-title a", {"l1", "l2"}},
        {"h2.entry-title a, h2.post-box-title a", {"l1", "l2"}},
        {"a, #l1, [href]", {"l1", "l2", "cl1", "cl2", "tl"}},
        {"  #c2 ,#a1  ", {"a1", "c2"}},
        // Tags the parser does not know go by their written name.
        {"tevlo-card", {"t1"}},
        {"TEVLO-CARD a", {"tl"}},
        {"tevlo", {}},
    };
    const Document document(FRONT_PAGE);
    for (const Case& c : cases) {
        EXPECT_EQ(ids_of(document.select(c.selector)), c.ids) << c.selector;
        const std::optional<Element> first = document.select_first(c.selector);
        EXPECT_EQ(first ? std::string(first->attr("id")) : std::string(), c.ids.empty() ? "" : c.ids.front())
            << c.selector;
    }
}

TEST(HtmlSelect, DocumentSearchIncludesTheRootAndElementSearchOnlyDescendants) {
    const Document document(FRONT_PAGE);
    const std::vector<Element> html = document.select("html");
    ASSERT_EQ(html.size(), 1U);
    EXPECT_EQ(html.front(), document.root());
    EXPECT_TRUE(document.root().select("html").empty());

    const Element card = document.select("article.item-list").front();
    EXPECT_EQ(ids_of(card.select("a")), Ids{"l1"});
    EXPECT_TRUE(card.select("article").empty());
    // Ancestors in a selector may be the scope itself or lie above it.
    EXPECT_EQ(ids_of(card.select("article a")), Ids{"l1"});
    EXPECT_EQ(ids_of(card.select("body #main h2 a")), Ids{"l1"});
    EXPECT_EQ(ids_of(card.select(".entry-title a, .post-box-title a")), Ids{"l1"});
    EXPECT_FALSE(card.select_first(".entry-title a"));
}

TEST(HtmlSelect, MalformedOrUnsupportedSelectorsMatchNothing) {
    const Document document(FRONT_PAGE);
    const Element body = document.select("body").front();
    for (const std::string_view selector :
         {"", "   ", ",", ">", "a >", "div > a", "a + b", "a ~ b", "a:hover", "a::before", ":root", "a,", ",a",
          "a,,b", "a, :hover", "[href", "[href=]", "[=x]", "[href=\"x]", "[href='x\"]", "[href~=x]", "[href^=\"/\"]",
          "[property=article:published_time]", "[title=\"a\\\"b\"]", ".", "#", "a..b", "a#", "*.", "**", "a*",
          "a\\:b", "a{}", "a\n>b", "a[href]x"}) {
        EXPECT_TRUE(document.select(selector).empty()) << selector;
        EXPECT_FALSE(document.select_first(selector)) << selector;
        EXPECT_TRUE(body.select(selector).empty()) << selector;
    }
}

// SVG and MathML share names such as a and title with HTML; a page's links
// and titles are the HTML ones.
TEST(HtmlSelect, TypeSelectorsMatchHtmlElementsOnly) {
    const Document document(
        "<p id=\"p\"><a id=\"l\" href=\"/x\">x</a><svg id=\"s\" class=\"icon\">"
        "<a id=\"sa\" href=\"#y\"><title id=\"st\">t</title></a>"
        "<foreignObject id=\"fo\"><a id=\"fa\" href=\"/z\">z</a></foreignObject></svg>"
        "<math id=\"m\"><mi id=\"mi\">x</mi></math></p>");
    const std::vector<std::pair<std::string_view, Ids>> cases = {
        {"a", {"l", "fa"}},
        {"a[href]", {"l", "fa"}},
        {"p a", {"l", "fa"}},
        // HTML inside an SVG element is HTML again.
        {"#s a", {"fa"}},
        {"svg", {}},
        {"title", {}},
        {"math", {}},
        {"mi", {}},
        // Everything but type selectors applies to any element.
        {"[href]", {"l", "sa", "fa"}},
        {"#s [href]", {"sa", "fa"}},
        {".icon", {"s"}},
        {"#sa", {"sa"}},
        {"p *", {"l", "s", "sa", "st", "fo", "fa", "m", "mi"}},
    };
    for (const auto& [selector, ids] : cases) {
        EXPECT_EQ(ids_of(document.select(selector)), ids) << selector;
    }
    const Element svg_title = document.select_first("#st").value();
    EXPECT_FALSE(svg_title.closest("a"));
    EXPECT_EQ(svg_title.closest("p")->attr("id"), "p");
}

TEST(HtmlText, CleanTextSkipsCommentsScriptsStylesAndTemplates) {
    const Document document(
        "<html><head><title>Seite</title><script>var inHead = 1;</script></head><body>"
        "<div id=\"x\">  Erster&nbsp;&nbsp;\tAbsatz <!-- Kommentar --> <script>var a = \"Skript\";</script>"
        "<style>.a { color: red; }</style><template><p>Vorlage</p></template>"
        "<p>Zweiter<br>Teil\u00A0\u2003 mit <b>fett</b>er Schrift</p>\n\t<svg><![CDATA[x<y]]></svg></div>"
        "</body></html>");
    const Element div = document.select_first("#x").value();
    EXPECT_EQ(div.clean_text(), "Erster Absatz Zweiter Teil mit fett er Schrift x<y");

    std::string pieces;
    for (const Node& piece : div.text_nodes()) {
        EXPECT_TRUE(piece.is_text());
        pieces += piece.text();
        pieces += '|';
    }
    for (const std::string_view hidden : {"Kommentar", "Skript", "color", "Vorlage"}) {
        EXPECT_EQ(pieces.find(hidden), std::string::npos) << hidden;
    }

    std::string all;
    for (const Node& piece : document.text_nodes()) {
        all += piece.text();
    }
    EXPECT_NE(all.find("Seite"), std::string::npos);
    EXPECT_EQ(all.find("inHead"), std::string::npos);
    EXPECT_NE(all.find("Erster"), std::string::npos);

    // A script's or template's own content is not text either.
    EXPECT_EQ(document.select_first("script")->clean_text(), "");
    EXPECT_EQ(document.select_first("template")->clean_text(), "");
    EXPECT_EQ(document.select_first("#x p")->clean_text(), "Zweiter Teil mit fett er Schrift");
}

TEST(HtmlText, InnerTextKeepsScriptDataAsWritten) {
    const Document document(
        "<p id=\"p\">a<b>b</b><!--c-->d&amp;e</p>"
        "<script type=\"application/ld+json\">{\"headline\": \"A &amp; B <b>\", \"x\": 1}</script>");
    EXPECT_EQ(document.select_first("#p")->inner_text(), "abd&e");
    const std::optional<Element> data = document.select_first("script[type=\"application/ld+json\"]");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->inner_text(), "{\"headline\": \"A &amp; B <b>\", \"x\": 1}");
}

// gumbo drops an empty end tag "</>" but counts it into the next tag's text.
TEST(HtmlTree, AnUnknownTagAfterEmptyEndTagsKeepsItsName) {
    const Document document("<p>a</></><Tevlo-Card id=\"card\">x</Tevlo-Card>");
    EXPECT_EQ(document.select_first("#card")->tag_name(), "tevlo-card");
    EXPECT_EQ(ids_of(document.select("tevlo-card")), Ids{"card"});
}

TEST(HtmlTree, NavigationAndAttributes) {
    const Document document(
        "<div id=\"outer\"><div id=\"inner\" class=\" a\tb\nc \" data-empty=\"\">"
        "text<!--note--><span id=\"s1\">1</span> <em id=\"e1\">2</em><template id=\"t\"><i id=\"ti\">3</i></template>"
        "</div></div><TEVLO-CARD id=\"card\"></TEVLO-CARD>");
    const Element inner = document.select_first("#inner").value();

    EXPECT_EQ(document.root().tag_name(), "html");
    EXPECT_FALSE(document.root().parent());
    EXPECT_EQ(inner.tag_name(), "div");
    EXPECT_EQ(document.select_first("#card")->tag_name(), "tevlo-card");

    EXPECT_EQ(inner.attribute("ID"), std::optional<std::string_view>("inner"));
    EXPECT_EQ(inner.attribute("data-empty"), std::optional<std::string_view>(""));
    EXPECT_FALSE(inner.attribute("data-missing"));
    EXPECT_EQ(inner.attr("data-missing"), "");
    for (const std::string_view name : {"a", "b", "c"}) {
        EXPECT_TRUE(inner.has_class(name)) << name;
    }
    for (const std::string_view name : {"", "a b", "A", "d"}) {
        EXPECT_FALSE(inner.has_class(name)) << name;
    }

    const std::vector<Node> nodes = inner.child_nodes();
    ASSERT_EQ(nodes.size(), 6U);
    EXPECT_TRUE(nodes[0].is_text());
    EXPECT_EQ(nodes[0].text(), "text");
    EXPECT_FALSE(nodes[0].as_element());
    EXPECT_EQ(nodes[0].parent(), inner);
    EXPECT_FALSE(nodes[1].is_text());
    EXPECT_FALSE(nodes[1].is_element());
    EXPECT_EQ(nodes[1].text(), "");
    EXPECT_EQ(nodes[2].as_element()->attr("id"), "s1");
    EXPECT_EQ(nodes[2].text(), "");

    EXPECT_EQ(ids_of(inner.children()), (Ids{"s1", "e1", "t"}));
    const Element template_element = document.select_first("#t").value();
    EXPECT_EQ(ids_of(template_element.children()), Ids{"ti"});
    // Template contents are inert: a search finds them only from the template.
    EXPECT_FALSE(document.select_first("#ti"));
    EXPECT_EQ(ids_of(template_element.select("i")), Ids{"ti"});
    EXPECT_EQ(template_element.select_first("i")->parent(), template_element);

    EXPECT_EQ(document.select_first("#s1")->next_sibling_element()->attr("id"), "e1");
    EXPECT_EQ(document.select_first("#e1")->next_sibling_element()->attr("id"), "t");
    EXPECT_FALSE(template_element.next_sibling_element());
    EXPECT_EQ(document.select_first("#outer")->next_sibling_element()->attr("id"), "card");

    const Element span = document.select_first("#s1").value();
    EXPECT_EQ(span.closest("div")->attr("id"), "inner");
    EXPECT_EQ(span.closest("BODY")->tag_name(), "body");
    EXPECT_EQ(inner.closest("div")->attr("id"), "outer");
    EXPECT_FALSE(document.select_first("#outer")->closest("div"));
    EXPECT_FALSE(span.closest("span"));
    EXPECT_EQ(template_element.select_first("#ti")->closest("template"), template_element);
}

TEST(HtmlRobustness, AbsurdNestingIsCutOffInLinearTimeAndTheRestStaysInPlace) {
    const auto nest = [](std::size_t levels) {
        return repeat("<div>", levels) + "Kern" + repeat("</div>", levels) + "<p id=\"after\">Danach</p>";
    };
    // Eight times the levels cost about eight times as much; nesting left as
    // it is costs the square, 64 times as much.
    EXPECT_LT(cost_ratio(nest(25000), nest(200000),
                         [](const std::string& html) {
                             const Document document(html);
                             document.select("div");
                             document.select_first("#after");
                             document.root().clean_text();
                         }),
              20.0);

    const Document document(nest(100000));
    const std::vector<Element> divs = document.select("div");
    ASSERT_FALSE(divs.empty());
    EXPECT_GT(divs.size(), 100U);
    EXPECT_LT(depth_of(divs.back()), 1000U);
    EXPECT_EQ(document.root().clean_text(), "Kern Danach");
    // The end tags of the left-out divs went with them, so the paragraph
    // after the nest is a child of the body again.
    const std::optional<Element> after = document.select_first("#after");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->parent()->tag_name(), "body");
}

TEST(HtmlRobustness, DeepButSaneNestingIsKept) {
    const Document document(repeat("<div>", 300) + "<span id=\"core\">Kern</span>" + repeat("</div>", 300));
    EXPECT_EQ(document.select("div").size(), 300U);
    EXPECT_EQ(depth_of(document.select_first("#core").value()), 300U + 2U);
}

// Markup that leaves elements open which the parser closes by itself must not
// count as deep nesting.
TEST(HtmlRobustness, SloppyButShallowMarkupLosesNothing) {
    struct Case {
        std::string_view name;
        std::function<std::string(std::size_t)> html;
        std::string_view selector;
    };
    const auto each = [](std::string_view before, std::string_view piece, std::string_view after) {
        return [=](std::size_t count) { return std::string(before) + repeat(piece, count) + std::string(after); };
    };
    const std::vector<Case> cases = {
        {"paragraphs", each("", "<p>x", ""), "p"},
        {"list items", each("<ul>", "<li>x", "</ul>"), "li"},
        {"definitions", each("<dl>", "<dt>x<dd>y", "</dl>"), "dd"},
        {"table cells", each("<table>", "<tr><td>x<td>y", "</table>"), "tr"},
        {"options", each("<select>", "<option>x", "</select>"), "option"},
        {"links", each("", "<a href=\"/x\">x", ""), "a[href]"},
        {"headings", each("", "<h2>x", ""), "h2"},
        {"spans closed by their block", each("", "<div><span>x</div>", ""), "span"},
        {"bold across paragraphs", each("", "<p><b>x</p>", ""), "p"},
        {"buttons", each("<form>", "<button>x", "</form>"), "button"},
        {"cells with tables", each("", "<table><tr><td>x</table>", ""), "td"},
    };
    constexpr std::size_t count = 2000;
    for (const Case& c : cases) {
        const Document document(c.html(count));
        const std::vector<Element> found = document.select(c.selector);
        EXPECT_EQ(found.size(), count) << c.name;
        std::size_t deepest = 0;
        for (const Element& element : found) {
            deepest = std::max(deepest, depth_of(element));
        }
        EXPECT_LT(deepest, 50U) << c.name;
    }
}

TEST(HtmlRobustness, GarbageParsesInLinearTimeAndAnswersQueries) {
    const auto garbage = [](std::size_t size) {
        constexpr std::string_view alphabet = "<<>>/=\"'! -abdivspn\n&#;x\0\xFF\xC3"sv;
        std::string text;
        text.reserve(size);
        std::uint64_t state = 88172645463325252ULL;
        while (text.size() < size) {
            state ^= state << 13U;
            state ^= state >> 7U;
            state ^= state << 17U;
            text += alphabet[state % alphabet.size()];
        }
        return text;
    };
    const auto query = [](const Document& document) {
        return std::tuple(document.select("div a, [href], .x, b i, p"), document.select_first("b, i"),
                          document.text_nodes());
    };
    // As above: a cost that grows faster than the input shows in eight times
    // as much of it.
    const std::string large = garbage(std::size_t{1} << 19);
    EXPECT_LT(cost_ratio(garbage(std::size_t{1} << 16), large,
                         [&query](const std::string& html) { query(Document(html)); }),
              20.0);

    const Document document(large);
    const auto [found, first, pieces] = query(document);
    EXPECT_EQ(document.root().tag_name(), "html");
    EXPECT_FALSE(found.empty());
    EXPECT_TRUE(first);
    EXPECT_FALSE(pieces.empty());
}

// A few bytes per element cost the parser hundreds of bytes each, so the
// byte limit of a download alone lets a page take gigabytes.
TEST(HtmlRobustness, PagesWhoseTreeWouldBeTooLargeAreRefusedAndRealOnesAreNot) {
    // Closing the first paragraph leaves twenty bold elements listed, and the
    // parser reopens all of them in every paragraph after it.
    std::string reopened_formatting = "<p>";
    for (int i = 0; i < 20; ++i) {
        reopened_formatting += "<b class=\"b" + std::to_string(i) + "\">";
    }
    reopened_formatting += "</p>" + repeat("<p>x</p>", 20000);
    const std::vector<std::pair<std::string_view, std::string>> refused = {
        {"a paragraph every three bytes", repeat("<p>", 400000)},
        {"formatting reopened by every paragraph", reopened_formatting},
        {"attributes", repeat("<p" + repeat(" a", 60) + ">", 40000)},
        {"comments", repeat("<!---->", 1000000)},
    };
    for (const auto& [name, html] : refused) {
        EXPECT_THROW(Document{html}, PageTooLarge) << name;
    }

    const std::string card = R"(<article class="item-list"><h2 class="post-box-title"><a href="/x/">Titel</a></h2>
        <span class="tie-date">14. Dezember 2026</span><p>Ein Absatz mit etwas Text zur Meldung.</p></article>)";
    const std::vector<std::pair<std::string_view, std::string>> accepted = {
        {"a 400 KB front page", "<html><body>" + repeat(card, 400 * 1024 / card.size()) + "</body></html>"},
        {"16 MiB of text", std::string(std::size_t{16} << 20, 'x')},
        {"a million angle brackets", std::string(std::size_t{1} << 20, '<')},
    };
    for (const auto& [name, html] : accepted) {
        EXPECT_NO_THROW(Document{html}.select("article a")) << name;
    }
}

// The parser compares each attribute with all before it: minutes for this tag.
TEST(HtmlRobustness, ATagOfAMillionAttributesKeepsItsFirstOnes) {
    std::string tag = "<p id=\"erster\"";
    for (int i = 0; i < 1000000; ++i) {
        tag += " a" + std::to_string(i);
    }
    const Document document(tag + " class=\"letzter\">Text</p><p id=\"danach\"/>");
    const Element first = document.select_first("p").value();
    EXPECT_EQ(first.attr("id"), "erster");
    EXPECT_TRUE(first.attribute("a62"));
    EXPECT_FALSE(first.attribute("a63"));
    EXPECT_FALSE(first.has_class("letzter"));
    EXPECT_EQ(first.clean_text(), "Text");
    EXPECT_TRUE(document.select_first("#danach"));
}

// gumbo 0.10.1 aborts on these; the SVG selects it chokes on are left out. In
// the second, a select inside an SVG description in a table counts as in the
// table, so the row ends it and the next SVG select is the foreign one.
TEST(HtmlRobustness, ForeignElementsWithTableAndSelectNamesDoNotAbortTheParser) {
    for (const std::string_view page :
         {"<table><svg><select><desc><select><tr><td id=\"cell\">x</td></tr></table>",
          "<table><svg><desc><select><tr><svg><select><desc><select><tr><td id=\"cell\">x</td></tr></table>",
          // An end tag with a space after its name leaves the SVG element open.
          "<table><tr><td><svg></svg ><plaintext><table><svg><select><desc><select><table>x</td></tr></table>",
          // Leaving out the misplaced cell must not make "<select>" of what is around it.
          "<table><svg><<th>select><desc><select><tr><td id=\"cell\">x</td></tr></table>",
          // A column group does not end a select in a table.
          "<table><select><colgroup><select><svg><select><desc><select><table>x</table>"}) {
        SCOPED_TRACE(page);
        const Document document(page);
        EXPECT_TRUE(document.select_first("table"));
        EXPECT_NE(document.root().clean_text().find('x'), std::string::npos);
    }
}

}  // namespace
}  // namespace tevlo::news::html
