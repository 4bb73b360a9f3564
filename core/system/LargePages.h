#pragma once

#include <cstddef>

// Asks the system to back a fresh buffer of many megabytes with large pages, before it is written.
// A page is otherwise made on its first write, one trap per 4 KiB; some machines (virtual ones
// above all) take several microseconds per trap, so filling a buffer of ten megabytes costs tens
// of milliseconds beyond the writing itself. A large page takes one trap for 2 MiB. Smaller
// buffers, and systems that cannot do it, are left as they are.
void AdviseLargePages(void* pData, std::size_t pSize);
