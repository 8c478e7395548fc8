#include "platform/memory.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tevlo::platform {
namespace {

// The heaps the allocator reports.
int heap_count() {
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* report = open_memstream(&buffer, &size);
    malloc_info(0, report);
    std::fclose(report);
    const std::string text(buffer, size);
    std::free(buffer);
    int count = 0;
    for (auto at = text.find("<heap nr="); at != std::string::npos; at = text.find("<heap nr=", at + 1)) ++count;
    return count;
}

// A check's worker leaves entries behind that live on in the lists; in a heap
// of the worker's own they would keep its pages from going back.
TEST(Memory, WorkerThreadsAllocateFromTheOneHeap) {
    std::vector<std::string> found;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&found, worker] {
            std::vector<std::string> parsed(2000, std::string(100, 'x'));
            if (worker == 0) found.push_back(parsed.front());
        });
    }
    for (std::thread& worker : workers) worker.join();
    release_free_memory();
    EXPECT_EQ(heap_count(), 1);
    EXPECT_EQ(found.size(), 1U);
}

}  // namespace
}  // namespace tevlo::platform
