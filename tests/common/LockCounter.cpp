#include "LockCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local long locks = 0;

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
} // namespace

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

namespace kestra_test
{
LockGuardCounter::LockGuardCounter () noexcept
    : start (locks), wasCounting (counting)
{
    counting = true;
}

LockGuardCounter::~LockGuardCounter () { counting = wasCounting; }

long LockGuardCounter::count () const noexcept { return locks - start; }
} // namespace kestra_test
