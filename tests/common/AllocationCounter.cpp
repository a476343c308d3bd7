#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// ThreadSanitizer's runtime defines the global operator new itself, so a
// ThreadSanitizer build cannot replace it: there the guard counts nothing (the
// Release and AddressSanitizer builds do the counting).
#if defined(__SANITIZE_THREAD__)
#define KESTRA_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRA_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef KESTRA_COUNT_ALLOCATIONS
#define KESTRA_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

[[maybe_unused]] void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc ();
}

[[maybe_unused]] void* allocateNoThrow (std::size_t size) noexcept
{
    if (counting)
        ++allocations;
    return std::malloc (size == 0 ? 1 : size);
}
} // namespace

#if KESTRA_COUNT_ALLOCATIONS
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
// The library's temporary buffers (std::stable_sort and the like) use the
// nothrow forms and free through the plain delete above: they must pair.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
#endif

namespace kestra_test
{
AllocationGuard::AllocationGuard () noexcept
    : start (allocations), wasCounting (counting)
{
    counting = true;
}

AllocationGuard::~AllocationGuard () { counting = wasCounting; }

bool AllocationGuard::counts () noexcept { return KESTRA_COUNT_ALLOCATIONS != 0; }

long AllocationGuard::count () const noexcept { return allocations - start; }
} // namespace kestra_test
