#pragma once

// Counts mutex locks taken on the calling thread while a guard is alive. The
// test binary that compiles LockCounter.cpp puts its own pthread_mutex_lock
// and pthread_mutex_trylock in front of the C library's, so std::mutex,
// juce::CriticalSection and anything else built on a pthread mutex shows up.
// Other threads, and code outside a guard, are unaffected.
namespace kestra_test
{
class LockGuardCounter
{
public:
    LockGuardCounter () noexcept;
    ~LockGuardCounter ();
    LockGuardCounter (const LockGuardCounter&) = delete;
    LockGuardCounter& operator= (const LockGuardCounter&) = delete;

    long count () const noexcept;

    // False in a ThreadSanitizer build, whose runtime stands where the
    // counter would: every count there is 0.
    static bool counts () noexcept;

private:
    long start;
    bool wasCounting;
};
} // namespace kestra_test
