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

// A mailto: address with the subject and body percent-encoded as UTF-8; line
// ends in the body become CR LF, as mail wants them.
std::string mailto_address(const std::string& to, const std::string& subject, const std::string& body);

}  // namespace tevlo::platform::win
