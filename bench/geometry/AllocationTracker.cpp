// Replaces the global operator new and delete of the benchmark program to count live bytes.
#include "bench/geometry/AllocationTracker.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Measures the peak heap use of one call by counting in the global allocation operators while a
// flag is set. The call's allocations raise a live total and its frees lower it, and the highest
// total is the result. Both totals restart at zero for every measurement, so measurements must not
// be nested.
std::atomic<bool> gTracking{false};
long long gLive = 0;
long long gPeak = 0;
} // namespace

long long peakBytesOf(const std::function<void()>& call)
{
    gLive = 0;
    gPeak = 0;
    gTracking = true;
    call();
    gTracking = false;
    return gPeak;
}

void* operator new(std::size_t n)
{
    // A zero-byte request must still yield a usable pointer, while malloc(0) may return null.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (gTracking.load(std::memory_order_relaxed)) {
        gLive += (long long)malloc_usable_size(p);
        gPeak = std::max(gPeak, gLive);
    }
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept
{
    // The size has to be read before the block is freed. Asking the allocator for it gives the
    // same figure that was added on allocation.
    if (p && gTracking.load(std::memory_order_relaxed)) gLive -= (long long)malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
