#pragma once

// What the update notice and the update centre say.

#include <string>
#include <string_view>

namespace tevlo::updates {

// What the update centre knows of the installation and of the last check.
struct UpdateCenterFacts {
    // The newest version of the installation's own versions text; empty when
    // it has none or cannot be read.
    std::string local_latest;
    std::string last_check_iso;
    std::string last_notice_version;
    std::string versions_page_url;
};

// The five lines of the update centre, a progress or result text in front
// when `extra` is not empty.
std::string update_center_status_text(const UpdateCenterFacts& facts, std::string_view extra = {});

// The question of the update notice.
std::string update_notice_text(std::string_view remote_version, std::string_view versions_page_url);

}  // namespace tevlo::updates
