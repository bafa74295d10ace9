/*
 * Replaces the global operator new and delete so that each call adds one to a shared atomic
 * counter before requesting memory. Plain forms use malloc and aligned forms the platform's
 * aligned allocator, with each delete releasing through the matching function. Tests compare two
 * readings of allocationCount.
 */
#include "tests/support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so allocations from static constructors count too.
std::atomic<std::uint64_t> gAllocations{0};

void* allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc expects a multiple of the alignment: 20 bytes at 16 become 35 / 16 * 16 = 32.
    std::size_t rounded = (size + a - 1) / a * a;
#ifdef _WIN32
    if (void* p = _aligned_malloc(rounded ? rounded : a, a))
        return p;
#else
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a))
        return p;
#endif
    throw std::bad_alloc();
}

void freeAligned(void* p) {
#ifdef _WIN32
    // Memory from _aligned_malloc must not reach free, hence the separate aligned deletes.
    _aligned_free(p);
#else
    std::free(p);
#endif
}
} // namespace

std::uint64_t lake::test::allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }
