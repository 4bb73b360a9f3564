#include "core/system/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace
{
// Only a buffer that holds whole large pages gains; the system's large page is 2 MiB.
constexpr std::uintptr_t cLargePage = 2 * 1024 * 1024;
} // namespace

void AdviseLargePages(void* pData, std::size_t pSize)
{
    if (!pData || pSize < 2 * cLargePage)
        return;
    // Only the large pages that lie wholly inside the buffer: the memory around it is not its.
    const std::uintptr_t first = (std::uintptr_t(pData) + cLargePage - 1) / cLargePage * cLargePage;
    const std::uintptr_t end = (std::uintptr_t(pData) + pSize) / cLargePage * cLargePage;
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
