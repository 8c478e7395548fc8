/*
 * Turns selector text into lists of tests and runs them over gumbo's tree. A search parses the
 * text once, then checks each visited element against the alternatives of the list. An alternative
 * is tested from its last compound, which must fit the element itself, up through the parents.
 * Text that does not parse yields no matches rather than an error.
 */
#include "news/html_selectors.h"

#include "news/html_tree.h"
#include "text/text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevlo::news::html {
namespace {

// Without a value the attribute only has to be present; an empty value is a real test, so [alt]
// and [alt=""] differ.
struct AttributeTest {
    std::string name;
    std::optional<std::string> value;
};

// Tests on one element, which must all hold. An id is kept among the attributes, and "*" leaves
// the tag unset, so it adds no test of its own.
struct Compound {
    std::optional<TagName> tag;
    std::vector<std::string> classes;
    std::vector<AttributeTest> attributes;

    bool matches(const GumboNode* node) const {
        const GumboElement& element = node->v.element;
        if (tag && !tag->matches(element)) {
            return false;
        }
        if (!classes.empty()) {
            const GumboAttribute* class_attribute = find_attribute(element, "class");
            if (class_attribute == nullptr) {
                return false;
            }
            for (const std::string& name : classes) {
                if (!has_class_token(class_attribute->value, name)) {
                    return false;
                }
            }
        }
        for (const AttributeTest& test : attributes) {
            const GumboAttribute* attribute = find_attribute(element, test.name);
            // Values are compared exactly, letter case included.
            if (attribute == nullptr || (test.value && *test.value != attribute->value)) {
                return false;
            }
        }
        return true;
    }
};

// Compounds joined by the descendant combinator, outermost first.
struct Complex {
    // Holds at least one compound once parsed; the match below relies on that when it takes the
    // last.
    std::vector<Compound> compounds;

    // Right to left: the nearest ancestor that fits each compound is the best
    // choice, as every later compound only needs some ancestor above it.
    bool matches(const GumboNode* node) const {
        if (!compounds.back().matches(node)) {
            return false;
        }
        const GumboNode* ancestor = node->parent;
        // For "ul li a" the element has passed "a", so the index runs over 1 (li) and 0 (ul). With
        // a single compound the loop does not run. The climb ignores the scope of the search, so
        // an ancestor outside it can satisfy a compound.
        for (std::size_t i = compounds.size() - 1; i-- > 0;) {
            // The node kind is checked first because the chain ends at the document node, which
            // holds no element data to test.
            while (ancestor != nullptr && !(is_element_node(ancestor) && compounds[i].matches(ancestor))) {
                ancestor = ancestor->parent;
            }
            if (ancestor == nullptr) {
                return false;
            }
            // Moves on before the next compound, so one element cannot stand for two: "div div"
            // needs two nested ones.
            ancestor = ancestor->parent;
        }
        return true;
    }
};

using SelectorList = std::vector<Complex>;

// Reads a selector list; any part it does not support makes the whole list
// invalid, as a browser rejects it.
class SelectorParser {
public:
    explicit SelectorParser(std::string_view text) : text_(text) {}

    // The outer loop reads the alternatives between commas, the inner one the compounds between
    // spaces. Empty text and a trailing comma fail, since a compound must follow in both cases.
    std::optional<SelectorList> parse() {
        SelectorList list;
        while (true) {
            skip_space();
            Complex complex;
            while (true) {
                std::optional<Compound> compound = read_compound();
                if (!compound) {
                    return std::nullopt;
                }
                complex.compounds.push_back(std::move(*compound));
                // Space before a comma or the end is no combinator, so the gap is remembered and
                // judged only after that check. In "a > b" the gap passes, but the next compound
                // cannot start with ">" and the list is rejected.
                const bool spaced = skip_space();
                if (at_end() || peek() == ',') {
                    break;
                }
                // Something unread directly after a compound, such as the colon in "a:hover", is
                // unsupported syntax.
                if (!spaced) {
                    return std::nullopt;
                }
            }
            list.push_back(std::move(complex));
            if (at_end()) {
                return list;
            }
            // Only a comma can stand here, as the inner loop ends at a comma or at the end of the
            // text.
            ++pos_;
        }
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;

    bool at_end() const { return pos_ >= text_.size(); }
    // The zero character at the end equals none of the characters the parser looks for, so callers
    // need no separate end check.
    char peek() const { return at_end() ? '\0' : text_[pos_]; }

    bool skip_space() {
        const std::size_t start = pos_;
        while (!at_end() && is_ascii_space(text_[pos_])) {
            ++pos_;
        }
        return pos_ > start;
    }

    // Bytes from 0x80 up count as name characters, which keeps UTF-8 letters whole.
    static bool is_name_char(char c) {
        return is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    }

    std::optional<std::string_view> read_name() {
        const std::size_t start = pos_;
        while (!at_end() && is_name_char(text_[pos_])) {
            ++pos_;
        }
        if (pos_ == start) {
            return std::nullopt;
        }
        return text_.substr(start, pos_ - start);
    }

    // A tag or "*" may come first only; classes, ids and attribute tests follow in any order
    // without spaces. Reading nothing at all is a failure, which is how stray characters are
    // caught.
    std::optional<Compound> read_compound() {
        Compound compound;
        bool any = false;
        if (peek() == '*') {
            ++pos_;
            any = true;
        } else if (const std::optional<std::string_view> name = read_name()) {
            compound.tag.emplace(*name);
            any = true;
        }
        while (true) {
            const char c = peek();
            if (c == '.' || c == '#') {
                ++pos_;
                const std::optional<std::string_view> name = read_name();
                if (!name) {
                    return std::nullopt;
                }
                if (c == '.') {
                    compound.classes.emplace_back(*name);
                } else {
                    // "#top" becomes the same test as [id="top"].
                    compound.attributes.push_back({"id", std::string(*name)});
                }
            } else if (c == '[') {
                ++pos_;
                std::optional<AttributeTest> test = read_attribute_test();
                if (!test) {
                    return std::nullopt;
                }
                compound.attributes.push_back(std::move(*test));
            } else {
                break;
            }
            any = true;
        }
        if (!any) {
            return std::nullopt;
        }
        return compound;
    }

    // After the '['.
    std::optional<AttributeTest> read_attribute_test() {
        skip_space();
        const std::optional<std::string_view> name = read_name();
        if (!name) {
            return std::nullopt;
        }
        AttributeTest test{text::ascii_lowercase(*name), std::nullopt};
        skip_space();
        if (peek() == '=') {
            ++pos_;
            skip_space();
            const char quote = peek();
            if (quote == '"' || quote == '\'') {
                // In [a="xy"] the opening quote is at 3 and the closing one at 6, so the value is
                // the 6 - 3 - 1 = 2 characters from 4, and reading goes on at 7.
                const std::size_t close = text_.find(quote, pos_ + 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                const std::string_view value = text_.substr(pos_ + 1, close - pos_ - 1);
                // Escapes are not supported.
                if (value.find_first_of("\\\n\r\f") != std::string_view::npos) {
                    return std::nullopt;
                }
                test.value.emplace(value);
                pos_ = close + 1;
            } else {
                const std::optional<std::string_view> value = read_name();
                if (!value) {
                    return std::nullopt;
                }
                test.value.emplace(*value);
            }
            skip_space();
        }
        // Operators such as "~=" and flags after the value end up here too and reject the list.
        if (peek() != ']') {
            return std::nullopt;
        }
        ++pos_;
        return test;
    }
};

}  // namespace

std::vector<Element> select_in(const GumboNode* scope, std::string_view selectors, bool first_only) {
    std::vector<Element> found;
    const std::optional<SelectorList> list = SelectorParser(selectors).parse();
    // Callers get the same empty result for an invalid list as for one without matches.
    if (!list) {
        return found;
    }
    walk_descendants(scope, [&](const GumboNode* node) {
        if (!is_element_node(node)) {
            return Step::skip;
        }
        for (const Complex& complex : *list) {
            if (complex.matches(node)) {
                found.emplace_back(node);
                if (first_only) {
                    return Step::stop;
                }
                // One fitting alternative is enough; going on would list an element twice when "p,
                // .lead" fits it both ways.
                break;
            }
        }
        // The template element itself has been tested by now; only its contents are left out.
        return node->type == GUMBO_NODE_TEMPLATE ? Step::skip : Step::descend;
    });
    return found;
}

}  // namespace tevlo::news::html
