#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace tevlo::news::html {

class Element;

class ParseMemory;

// What the parser may use for one page. Real pages need far less: the news
// site's front page of 24 KB takes 0.3 MiB, a 400 KB page of the same kind
// 5 MiB; 64 MiB hold some 260 000 elements.
inline constexpr std::size_t PAGE_PARSE_MEMORY = 64 * 1024 * 1024;

// A page whose tree would need more than PAGE_PARSE_MEMORY; it is not read.
class PageTooLarge : public std::runtime_error {
public:
    PageTooLarge() : std::runtime_error("Seite zu umfangreich") {}
};

// Any node of the tree: an element, a text piece (text, whitespace or CDATA),
// or something else (comment, document). A light handle, valid while its
// Document lives; equal handles name the same node.
class Node {
public:
    explicit Node(const GumboInternalNode* node) : node_(node) {}

    bool is_element() const;
    bool is_text() const;
    // The text of a text piece; empty for other nodes.
    std::string_view text() const;
    std::optional<Element> as_element() const;
    std::optional<Element> parent() const;

    bool operator==(const Node&) const = default;

protected:
    const GumboInternalNode* node_;
};

class Element : public Node {
public:
    using Node::Node;

    // The lower-case tag name; tags the parser does not know keep the name
    // they were written with, lower-cased.
    std::string tag_name() const;
    // Absent when the element has no such attribute.
    std::optional<std::string_view> attribute(std::string_view name) const;
    // The attribute's value, or the empty text when it is missing.
    std::string_view attr(std::string_view name) const;
    bool has_class(std::string_view name) const;

    // Descendants (not the element itself) that match a selector list such as
    // "h2.post-box-title a, h2.entry-title a", in document order. Supported:
    // type, *, .class, #id, [attr], [attr="value"], compounds of these, the
    // descendant combinator and comma lists. An unsupported selector matches
    // nothing. Type selectors match HTML elements only, never SVG or MathML
    // ones of the same name.
    std::vector<Element> select(std::string_view selectors) const;
    std::optional<Element> select_first(std::string_view selectors) const;

    std::vector<Node> child_nodes() const;
    std::vector<Element> children() const;
    std::optional<Element> next_sibling_element() const;
    // The nearest HTML ancestor with this tag name.
    std::optional<Element> closest(std::string_view tag_name) const;

    // Text pieces inside the element in document order; comments and the
    // contents of script, style and template elements are not text.
    std::vector<Node> text_nodes() const;
    // Each text piece trimmed, empty ones dropped, joined by blanks, and all
    // whitespace runs collapsed to one blank.
    std::string clean_text() const;
    // The raw text of the element's own content, script and style included
    // (for script elements holding data).
    std::string inner_text() const;
};

// One parsed page. Broken markup gives the tree a browser would build, and
// nesting deeper than the parser's limit is cut off; only a page whose tree
// would be too large is refused (PageTooLarge).
class Document {
public:
    explicit Document(std::string_view html);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The html element.
    Element root() const;
    // Every match of a selector list in the whole document, in document order.
    std::vector<Element> select(std::string_view selectors) const;
    std::optional<Element> select_first(std::string_view selectors) const;
    // Every text piece of the document in document order, with the same rule
    // as Element::text_nodes.
    std::vector<Node> text_nodes() const;

private:
    std::string source_;
    std::unique_ptr<ParseMemory> memory_;
    GumboInternalOutput* output_;
};

}  // namespace tevlo::news::html
