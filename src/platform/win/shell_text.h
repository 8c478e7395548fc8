#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Plain text work for the Windows shell, kept apart from the Windows API so
// the tests on other systems compile it too.
namespace tevlo::platform::win {

// A command line that CommandLineToArgvW and the C runtime split back into
// exactly the program and these arguments (UTF-8 in, UTF-8 out).
std::string command_line(const std::string& program, const std::vector<std::string>& arguments);

// The text with every bare line feed made CR LF, as mail wants its lines.
std::string crlf_lines(const std::string& text);

}  // namespace tevlo::platform::win
