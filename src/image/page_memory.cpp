// Large buffers mapped on their own; see page_memory.h.
#include "image/page_memory.h"

#include <sys/mman.h>

namespace {

constexpr std::size_t kPage = 4096;

std::size_t MappedLength(std::size_t bytes) {
    return (bytes + kPage - 1) / kPage * kPage;
}

}  // namespace

std::uint8_t* MapPages(std::size_t bytes, bool populate) {
    if (bytes == 0 || bytes > SIZE_MAX - kPage)
        return nullptr;
    // Small pages: huge ones cost more here than they save. A fresh huge
    // page is zeroed just as its small pages would be, but it comes from
    // the blocks of free memory the system has set aside longest (on a
    // virtual machine, given back to its host and faulted in again there),
    // and asking for one may compact memory first.
    void* p = mmap(nullptr, MappedLength(bytes), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
}

void UnmapPages(std::uint8_t* pages, std::size_t bytes) {
    if (pages != nullptr)
        munmap(pages, MappedLength(bytes));
}
