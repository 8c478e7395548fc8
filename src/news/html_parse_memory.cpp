/*
 * Gives gumbo an allocator that links its blocks in a list, so a page's memory can be dropped
 * without walking the tree. Allocation and release keep the list and the byte count in step; a
 * request that would pass the budget jumps back into the running parse, which empties the list and
 * reports failure.
 */
#include "news/html_parse_memory.h"

#include <cstdlib>
#include <new>

namespace tevlo::news::html {

// The alignment carries over to the memory behind the header: with 8-byte pointers and 16-byte
// alignment, 24 bytes of fields are padded to 32.
struct alignas(std::max_align_t) ParseMemory::Block {
    Block* older;
    Block* newer;
    std::size_t size;
};

ParseMemory::~ParseMemory() {
    release_all();
}

GumboOutput* ParseMemory::parse(std::string_view html) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseMemory::allocate;
    options.deallocator = &ParseMemory::deallocate;
    options.userdata = this;
    // Each recorded error copies the whole stack of open elements.
    options.max_errors = 0;
    std::jmp_buf escape;
    // The jump arrives here as a second return with the value 1. This path uses members only,
    // since a local changed after setjmp would have no reliable value.
    if (setjmp(escape) != 0) {
        escape_ = nullptr;
        release_all();
        return nullptr;
    }
    escape_ = &escape;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    escape_ = nullptr;
    return output;
}

// Called only while `parse` runs, so there is always a way out.
void* ParseMemory::allocate(void* self, std::size_t size) {
    auto& memory = *static_cast<ParseMemory*>(self);
    const std::size_t total = sizeof(Block) + size;
    void* raw = memory.used_ + total > memory.budget_ ? nullptr : std::malloc(total);
    if (raw == nullptr) {
        std::longjmp(*memory.escape_, 1);
    }
    auto* block = new (raw) Block{memory.newest_, nullptr, size};
    if (memory.newest_ != nullptr) {
        memory.newest_->newer = block;
    }
    memory.newest_ = block;
    memory.used_ += total;
    return block + 1;
}

void ParseMemory::deallocate(void* self, void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    auto& memory = *static_cast<ParseMemory*>(self);
    Block* block = static_cast<Block*>(pointer) - 1;
    // No newer block means this one heads the list, so the head itself has to move.
    if (block->newer != nullptr) {
        block->newer->older = block->older;
    } else {
        memory.newest_ = block->older;
    }
    if (block->older != nullptr) {
        block->older->newer = block->newer;
    }
    memory.used_ -= sizeof(Block) + block->size;
    std::free(block);
}

void ParseMemory::release_all() {
    while (newest_ != nullptr) {
        Block* older = newest_->older;
        std::free(newest_);
        newest_ = older;
    }
    used_ = 0;
}

}  // namespace tevlo::news::html
