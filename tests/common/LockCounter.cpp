#include "LockCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

// ThreadSanitizer's runtime stands in front of the mutex functions itself, so
// a ThreadSanitizer build cannot: there the guard counts nothing (the Release
// build does the counting).
#if defined(__SANITIZE_THREAD__)
#define KESTRA_COUNT_LOCKS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRA_COUNT_LOCKS 0
#endif
#endif
#ifndef KESTRA_COUNT_LOCKS
#define KESTRA_COUNT_LOCKS 1
#endif

namespace
{
thread_local bool counting = false;
thread_local long locks = 0;

#if KESTRA_COUNT_LOCKS
using LockFn = int (*) (pthread_mutex_t*);

// The C library's own functions, looked up on first use. No function-local
// static here: its initialisation guard could itself take a mutex.
std::atomic<LockFn> realLock { nullptr };
std::atomic<LockFn> realTryLock { nullptr };

LockFn resolve (std::atomic<LockFn>& slot, const char* name) noexcept
{
    LockFn f = slot.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = reinterpret_cast<LockFn> (dlsym (RTLD_NEXT, name));
        slot.store (f, std::memory_order_release);
    }
    return f;
}
#endif
} // namespace

#if KESTRA_COUNT_LOCKS
extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (counting)
        ++locks;
    return resolve (realLock, "pthread_mutex_lock") (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    if (counting)
        ++locks;
    return resolve (realTryLock, "pthread_mutex_trylock") (m);
}
#endif

namespace kestra_test
{
LockGuardCounter::LockGuardCounter () noexcept
    : start (locks), wasCounting (counting)
{
    counting = true;
}

LockGuardCounter::~LockGuardCounter () { counting = wasCounting; }

bool LockGuardCounter::counts () noexcept { return KESTRA_COUNT_LOCKS != 0; }

long LockGuardCounter::count () const noexcept { return locks - start; }
} // namespace kestra_test
