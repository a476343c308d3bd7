#pragma once

// Counts heap allocations made on the calling thread while a guard is alive.
// The test binary replaces the global operator new for this (one definition
// in AllocationCounter.cpp); other tests are unaffected. Use it to show that
// an audio-thread path never allocates:
//
//     kestra_test::AllocationGuard guard;
//     process (...);
//     EXPECT_EQ (guard.count (), 0);
namespace kestra_test
{
class AllocationGuard
{
public:
    AllocationGuard () noexcept;
    ~AllocationGuard ();
    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

    long count () const noexcept;

    // False in a ThreadSanitizer build, whose runtime stands where the
    // counter would: every count there is 0.
    static bool counts () noexcept;

private:
    long start;
    bool wasCounting;
};
} // namespace kestra_test
