/*
 * Routes every form of operator new through one malloc-based function that adds one to
 * allocation_count::allocations while allocation_count::counting is true, and every form of
 * operator delete to free. A test sets the flag, runs the code it checks, clears the flag and
 * reads the count. Frees are never counted.
 */
#include "tests/support/counting_allocator.h"

#include <cstdlib>
#include <new>

namespace allocation_count {
bool counting = false;
int allocations = 0;
} // namespace allocation_count

namespace {
void* allocate(std::size_t size) {
    if (allocation_count::counting) ++allocation_count::allocations;
    // malloc(0) may return null, which the throwing forms would take as running out of memory, so
    // a zero size asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
