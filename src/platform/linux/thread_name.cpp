/*
 * Gives the calling thread its system-visible name, cut to 15 bytes because pthread_setname_np
 * refuses longer ones.
 */
#include "platform/thread_name.h"

#include <pthread.h>

namespace tevlo::platform {

void set_os_thread_name(const std::string& name) {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace tevlo::platform
