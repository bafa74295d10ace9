// Counts heap allocations made by this test program (a replaced global operator new),
// so tests can assert that the audio path allocates nothing.
#pragma once
#include <cstdint>

namespace lake::test {

// Allocations made by any thread since the program started.
std::uint64_t allocationCount();

// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : start(allocationCount()) {}
    std::uint64_t count() const { return allocationCount() - start; }

private:
    std::uint64_t start;
};

} // namespace lake::test
