#pragma once

// Reading gumbo's tree: what the document and the selector engine share.

#include <gumbo.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news::html {

// HTML's whitespace, which leaves out the vertical tab.
inline bool is_ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

inline bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The children of a document or element; null for other nodes.
const GumboVector* child_vector(const GumboNode* node);

inline const GumboNode* child_at(const GumboVector& children, std::size_t index) {
    return static_cast<const GumboNode*>(children.data[index]);
}

bool is_element_node(const GumboNode* node);

const GumboAttribute* find_attribute(const GumboElement& element, std::string_view name);

// Whether the class attribute's value lists `name` as one of its tokens.
bool has_class_token(std::string_view classes, std::string_view name);

// A tag name asked for in any letter case. It names HTML elements only: SVG
// and MathML share names such as a, title and style with HTML.
class TagName {
public:
    explicit TagName(std::string_view name);

    bool matches(const GumboElement& element) const;

private:
    std::string lower_;
    GumboTag tag_;
};

enum class Step { descend, skip, stop };

// Visits the descendants of `scope` in document order; an explicit stack keeps
// deep trees off the call stack.
template <typename Visit>
void walk_descendants(const GumboNode* scope, Visit visit) {
    std::vector<const GumboNode*> pending;
    const auto push_children = [&pending](const GumboNode* node) {
        const GumboVector* children = child_vector(node);
        if (children == nullptr) {
            return;
        }
        for (std::size_t i = children->length; i-- > 0;) {
            pending.push_back(child_at(*children, i));
        }
    };
    push_children(scope);
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        const Step step = visit(node);
        if (step == Step::stop) {
            return;
        }
        if (step == Step::descend) {
            push_children(node);
        }
    }
}

}  // namespace tevlo::news::html
