// Heap allocations and file opens made by this process, counted by replacing the global
// allocation functions and the C library's fopen and open.
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t heapAllocations();
std::uint64_t fileOpens();

}  // namespace bench
