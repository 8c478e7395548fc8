#pragma once

#include <string>
#include <string_view>

namespace tevlo::platform::win {

// UTF-8 to the UTF-16 of the Windows API; throws std::invalid_argument when the
// text is not valid UTF-8.
std::wstring widen(std::string_view text);
// UTF-16 from the Windows API to UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view text);

}  // namespace tevlo::platform::win
