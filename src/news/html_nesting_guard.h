#pragma once

// Workaround for gumbo 0.10.1: it has no nesting limit and aborts on some
// foreign content. A parser that handles these itself makes this file and its
// call in the document unnecessary.

#include <gumbo.h>

#include <string>
#include <string_view>

namespace tevlo::news::html {

// The page without the start tags (and their end tags) that would nest
// deeper than gumbo copes with or that make it abort; ordinary pages come
// back unchanged.
std::string limit_nesting(std::string_view html);

}  // namespace tevlo::news::html
