#pragma once

// When an article was published: from its card's texts or from what its page
// declares.

#include "news/records.h"
#include "text/dates.h"

#include <string_view>

namespace tevlo::news {

bool _has_explicit_publication_time(const Article& article);

// The publication or modification time a page declares in its meta elements
// or its JSON-LD data; two empty texts when it declares none.
text::DateTimePair _extract_publication_datetime_from_html(std::string_view html);
text::DateTimePair _extract_modified_datetime_from_html(std::string_view html);

}  // namespace tevlo::news
