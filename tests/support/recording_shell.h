#pragma once

#include "platform/shell.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tevlo::testing {

// A desktop that records what it was asked to open, start or mail, and
// answers each kind of request as the test sets it.
struct RecordingShell : platform::Shell {
    std::vector<std::string> opened_urls;
    std::vector<std::filesystem::path> opened_files;
    std::vector<std::string> opened_links;
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> started;
    std::vector<platform::MailDraft> mails;
    // Every request in order, by kind: "url", "file", "link", "program", "mail".
    std::vector<std::string> requests;

    bool works = true;
    bool files_open = true;
    bool links_open = true;
    bool programs_start = true;
    bool mails_compose = true;
    std::optional<std::filesystem::path> thunderbird;

    bool open_url(const std::string& url) override {
        opened_urls.push_back(url);
        requests.emplace_back("url");
        return works;
    }
    bool open_file(const std::filesystem::path& file) override {
        opened_files.push_back(file);
        requests.emplace_back("file");
        return files_open;
    }
    bool open_link(const std::string& link) override {
        opened_links.push_back(link);
        requests.emplace_back("link");
        return links_open;
    }
    bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
        started.emplace_back(program, arguments);
        requests.emplace_back("program");
        return programs_start;
    }
    std::optional<std::filesystem::path> find_thunderbird() override { return thunderbird; }
    bool compose_mail(const platform::MailDraft& draft) override {
        mails.push_back(draft);
        requests.emplace_back("mail");
        return mails_compose;
    }
};

}  // namespace tevlo::testing
