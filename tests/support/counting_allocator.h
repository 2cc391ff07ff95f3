// Replaces the program's allocation functions with ones that count while asked to, for tests
// that prove a piece of code allocates nothing. Link the zq_counting_allocator object library.
#pragma once

namespace allocation_count {
// While true, every allocation through operator new adds one to `allocations`.
extern bool counting;
extern int allocations;
} // namespace allocation_count
