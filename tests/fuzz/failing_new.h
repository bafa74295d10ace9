// A replaced global operator new for fuzz targets that also check allocation failures: it
// counts allocations and can make the k-th one from now throw std::bad_alloc. Include it in
// exactly one file of a program (the fuzz targets do not link the test support library,
// which replaces operator new for the unit tests).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace lake::fuzz {

inline std::atomic<std::int64_t> gAllocations{0};
inline std::atomic<std::int64_t> gFailAt{-1}; // the allocation number that fails; -1 none

inline std::int64_t allocationCount() { return gAllocations.load(); }
// The allocation `after` allocations from now fails (0: the next one); one failure only.
inline void failAllocation(std::int64_t after) { gFailAt.store(gAllocations.load() + after); }
inline void failNoAllocation() { gFailAt.store(-1); }

inline void* allocate(std::size_t size) {
    const std::int64_t number = gAllocations.fetch_add(1);
    std::int64_t expected = number;
    if (gFailAt.load() == number && gFailAt.compare_exchange_strong(expected, -1))
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace lake::fuzz

void* operator new(std::size_t size) { return lake::fuzz::allocate(size); }
void* operator new[](std::size_t size) { return lake::fuzz::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return lake::fuzz::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return lake::fuzz::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
