#pragma once

// The selector engine: selector lists parsed and matched against gumbo's tree.

#include "news/html.h"

#include <gumbo.h>

#include <string_view>
#include <vector>

namespace tevlo::news::html {

// The descendants of `scope` that match the selector list, in document order;
// with `first_only` at most the first. Template contents are inert: a search
// finds them only from the template.
std::vector<Element> select_in(const GumboNode* scope, std::string_view selectors, bool first_only);

}  // namespace tevlo::news::html
