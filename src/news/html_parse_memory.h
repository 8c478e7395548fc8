#pragma once

#include <gumbo.h>

#include <csetjmp>
#include <cstddef>
#include <string_view>

namespace tevlo::news::html {

// The parser's memory for one page, freed in one piece. gumbo has no way to
// fail an allocation, so a parse that needs more than its budget is left by
// a jump back into `parse` and everything it took is freed; the parser keeps
// no other state. A few bytes per element cost the parser some 260 bytes
// each, so the byte limit of a download alone would let a page take
// gigabytes.
class ParseMemory {
public:
    explicit ParseMemory(std::size_t budget) : budget_(budget) {}
    ~ParseMemory();
    ParseMemory(const ParseMemory&) = delete;
    ParseMemory& operator=(const ParseMemory&) = delete;

    // The tree, valid while this object lives; nullptr when the page needs
    // more than the budget.
    GumboOutput* parse(std::string_view html);

    // Bytes in use, headers included.
    std::size_t used() const { return used_; }

private:
    struct Block;

    static void* allocate(void* self, std::size_t size);
    static void deallocate(void* self, void* pointer);
    void release_all();

    std::size_t budget_;
    std::size_t used_ = 0;
    Block* newest_ = nullptr;
    std::jmp_buf* escape_ = nullptr;
};

}  // namespace tevlo::news::html
