/*
 * Gives read access to a parsed HTML page through small handles on a gumbo tree. A Document limits
 * the nesting of the source, parses it into its own memory and owns the result. Node and Element
 * point into that tree, so they and the string views they return must not outlive the Document.
 * Searches go through select_in, while text is gathered by walking the tree with a visitor that
 * decides for each node whether to go deeper.
 */
#include "news/html.h"

#include "news/html_nesting_guard.h"
#include "news/html_parse_memory.h"
#include "news/html_selectors.h"
#include "news/html_tree.h"
#include "text/text.h"

#include <gumbo.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news::html {
namespace {

// Gumbo gives blank text and CDATA node types of their own; all three kinds keep their content in
// v.text. Markup comments do not count as text.
bool is_text_node(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}

// Script and style hold data, and template contents are inert.
bool hides_text(const GumboNode* node) {
    if (node->type == GUMBO_NODE_TEMPLATE) {
        return true;
    }
    // The node data is a union, so the tag may be read only after the type is known to be an
    // element.
    if (node->type != GUMBO_NODE_ELEMENT) {
        return false;
    }
    const GumboTag tag = node->v.element.tag;
    return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE;
}

std::vector<Node> collect_text_nodes(const GumboNode* scope) {
    std::vector<Node> pieces;
    // The starting node is checked as well, so a script, style or template asked for its own text
    // gives none, like one met further down.
    if (hides_text(scope)) {
        return pieces;
    }
    walk_descendants(scope, [&pieces](const GumboNode* node) {
        if (is_text_node(node)) {
            pieces.emplace_back(node);
            return Step::skip;
        }
        return hides_text(node) ? Step::skip : Step::descend;
    });
    return pieces;
}

// The name as written in the start tag, for tags the parser does not know.
std::string_view source_tag_name(const GumboElement& element) {
    // Elements the parser adds by itself, such as a missing tbody, have no start tag in the
    // source.
    if (element.original_tag.data == nullptr) {
        return {};
    }
    std::string_view text(element.original_tag.data, element.original_tag.length);
    // gumbo drops an empty end tag "</>" but counts it into the next tag's text.
    while (text.starts_with("</>")) {
        text.remove_prefix(3);
    }
    if (text.starts_with('<')) {
        text.remove_prefix(1);
    }
    // For "<my-Card class=x>" this gives "my-Card". The case is kept, so callers have to ignore or
    // lower it.
    return text.substr(0, text.find_first_of(" \t\n\f\r/>"));
}

std::optional<Element> first_of(std::vector<Element> elements) {
    if (elements.empty()) {
        return std::nullopt;
    }
    return elements.front();
}

}  // namespace

// Null for node types that have no children, such as text.
const GumboVector* child_vector(const GumboNode* node) {
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node->v.element.children;
    default:
        return nullptr;
    }
}

bool is_element_node(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Null when the attribute is missing. Ignoring case also finds names that gumbo keeps in mixed
// case, such as viewBox in SVG.
const GumboAttribute* find_attribute(const GumboElement& element, std::string_view name) {
    for (std::size_t i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        if (text::equals_ignoring_ascii_case(attribute->name, name)) {
            return attribute;
        }
    }
    return nullptr;
}

// Compares whole names, with case: "post-meta date" contains "date" but not "post". An empty name
// matches nothing.
bool has_class_token(std::string_view classes, std::string_view name) {
    std::size_t pos = 0;
    while (pos < classes.size()) {
        while (pos < classes.size() && is_ascii_space(classes[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < classes.size() && !is_ascii_space(classes[pos])) {
            ++pos;
        }
        if (pos > start && classes.substr(start, pos - start) == name) {
            return true;
        }
    }
    return false;
}

// The tag is looked up from lower_, so lower_ must be declared before tag_ in the class.
TagName::TagName(std::string_view name)
    : lower_(text::ascii_lowercase(name)), tag_(gumbo_tagn_enum(lower_.data(), static_cast<unsigned int>(lower_.size()))) {}

// Names known to gumbo are compared by tag number. All unknown ones share a single number, so for
// them the name in the source decides. Elements outside the HTML namespace, such as an SVG title,
// do not match.
bool TagName::matches(const GumboElement& element) const {
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) {
        return false;
    }
    if (tag_ != GUMBO_TAG_UNKNOWN) {
        return element.tag == tag_;
    }
    return element.tag == GUMBO_TAG_UNKNOWN && text::equals_ignoring_ascii_case(source_tag_name(element), lower_);
}

bool Node::is_element() const {
    return is_element_node(node_);
}

bool Node::is_text() const {
    return is_text_node(node_);
}

// Empty for anything but text, since v.text is valid just for those types. The view points into
// the tree.
std::string_view Node::text() const {
    return is_text_node(node_) ? std::string_view(node_->v.text.text) : std::string_view();
}

std::optional<Element> Node::as_element() const {
    if (!is_element_node(node_)) {
        return std::nullopt;
    }
    return Element(node_);
}

// The html element's parent is the document node, which is not an element, so the way up ends
// there.
std::optional<Element> Node::parent() const {
    if (node_->parent == nullptr || !is_element_node(node_->parent)) {
        return std::nullopt;
    }
    return Element(node_->parent);
}

std::string Element::tag_name() const {
    // Relies on the handle wrapping an element or template node; as_element checks this before
    // making one.
    const GumboElement& element = node_->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    return text::ascii_lowercase(source_tag_name(element));
}

// Tells a missing attribute from one without a value, which is present but empty.
std::optional<std::string_view> Element::attribute(std::string_view name) const {
    const GumboAttribute* attribute = find_attribute(node_->v.element, name);
    if (attribute == nullptr) {
        return std::nullopt;
    }
    return std::string_view(attribute->value);
}

// Missing and empty attributes look the same here; attribute() keeps them apart.
std::string_view Element::attr(std::string_view name) const {
    return attribute(name).value_or(std::string_view());
}

bool Element::has_class(std::string_view name) const {
    const GumboAttribute* classes = find_attribute(node_->v.element, "class");
    return classes != nullptr && has_class_token(classes->value, name);
}

std::vector<Element> Element::select(std::string_view selectors) const {
    return select_in(node_, selectors, false);
}

std::optional<Element> Element::select_first(std::string_view selectors) const {
    return first_of(select_in(node_, selectors, true));
}

// Includes blank text and markup comments, unlike children(), so the count shows whether an
// element holds exactly one thing.
std::vector<Node> Element::child_nodes() const {
    const GumboVector& children = node_->v.element.children;
    std::vector<Node> nodes;
    nodes.reserve(children.length);
    for (std::size_t i = 0; i < children.length; ++i) {
        nodes.emplace_back(child_at(children, i));
    }
    return nodes;
}

std::vector<Element> Element::children() const {
    const GumboVector& children = node_->v.element.children;
    std::vector<Element> elements;
    for (std::size_t i = 0; i < children.length; ++i) {
        const GumboNode* child = child_at(children, i);
        if (is_element_node(child)) {
            elements.emplace_back(child);
        }
    }
    return elements;
}

std::optional<Element> Element::next_sibling_element() const {
    if (node_->parent == nullptr) {
        return std::nullopt;
    }
    // A node that is a parent has a child list, so child_vector does not return null here.
    const GumboVector& siblings = *child_vector(node_->parent);
    for (std::size_t i = node_->index_within_parent + 1; i < siblings.length; ++i) {
        const GumboNode* sibling = child_at(siblings, i);
        if (is_element_node(sibling)) {
            return Element(sibling);
        }
    }
    return std::nullopt;
}

// Starts at the parent, so the element itself is not considered, and takes a tag name rather than
// a selector.
std::optional<Element> Element::closest(std::string_view tag_name) const {
    const TagName wanted(tag_name);
    for (const GumboNode* node = node_->parent; node != nullptr; node = node->parent) {
        if (is_element_node(node) && wanted.matches(node->v.element)) {
            return Element(node);
        }
    }
    return std::nullopt;
}

std::vector<Node> Element::text_nodes() const {
    return collect_text_nodes(node_);
}

// Joining the raw pieces with blanks and collapsing once gives the same as
// trimming each piece first, without a copy per piece.
std::string Element::clean_text() const {
    // The blank keeps words of neighbouring elements apart: <b>Ein</b><i>Titel</i> becomes "Ein
    // Titel". It also splits a word that is partly marked up, so Ti<b>tel</b> gives "Ti tel".
    std::string joined;
    for (const Node& piece : text_nodes()) {
        joined += piece.text();
        joined += ' ';
    }
    return text::collapse_whitespace(joined);
}

// Raw text without added blanks or collapsing, and with script and style content, which clean_text
// leaves out. Ti<b>tel</b> gives "Titel" here.
std::string Element::inner_text() const {
    std::string text;
    walk_descendants(node_, [&text](const GumboNode* node) {
        if (is_text_node(node)) {
            text += node->v.text.text;
        }
        return Step::descend;
    });
    return text;
}

Document::Document(std::string_view html)
    : source_(limit_nesting(html)), memory_(std::make_unique<ParseMemory>(PAGE_PARSE_MEMORY)), output_(nullptr) {
    // Parses source_, not the argument, because the tree keeps pointers into the parsed text, for
    // instance for unknown tag names. That text must live as long as the tree.
    output_ = memory_->parse(source_);
    // Throwing here still releases source_ and memory_, which are complete members by now,
    // although the destructor does not run.
    if (output_ == nullptr) {
        throw PageTooLarge();
    }
}

// The tree goes with its memory, in one piece.
Document::~Document() = default;

Element Document::root() const {
    return Element(output_->root);
}

// Starts at the document node, one level above root().
std::vector<Element> Document::select(std::string_view selectors) const {
    return select_in(output_->document, selectors, false);
}

std::optional<Element> Document::select_first(std::string_view selectors) const {
    return first_of(select_in(output_->document, selectors, true));
}

std::vector<Node> Document::text_nodes() const {
    return collect_text_nodes(output_->document);
}

}  // namespace tevlo::news::html
