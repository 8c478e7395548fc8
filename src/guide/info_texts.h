#pragma once

// The texts of the information windows: release notes, help, FAQ and the
// program info. Addresses come in as parameters, so the texts do not depend
// on the run's environment.

#include <string>
#include <string_view>

namespace tevlo::guide {

// What the info text names besides the program's own identity.
struct ContactFacts {
    std::string support_mail;
    std::string product_page;
    std::string news_site;
};

// The newest eight versions of a versions text, or a short notice when it
// has none.
std::string release_notes_text(std::string_view versions_text, std::string_view product_page);

std::string help_text();
std::string faq_text();
std::string info_text(const ContactFacts& contact);

}  // namespace tevlo::guide
