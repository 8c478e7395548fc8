#include "platform/local_time.h"

namespace tevlo::platform {

std::tm local_calendar(std::time_t moment) {
    std::tm parts{};
    localtime_s(&parts, &moment);
    return parts;
}

}  // namespace tevlo::platform
