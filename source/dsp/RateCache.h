#pragma once

#include <list>
#include <mutex>
#include <utility>

namespace dsp
{
// Values that take long to compute and depend on the sample rate (and
// perhaps more: the Key), computed on the first request and shared by every
// instance of the process afterwards. Keys are few (a host prepares one rate
// at a time) and every one seen is kept, so switching back and forth costs
// nothing after the first time.
//
// Thread-safe: a mutex serialises the requests, the computation included.
// For preparation, never for the audio thread.
template <typename Key, typename Value>
class RateCache
{
public:
    // The value of key, made by make() when it is not cached yet.
    template <typename Make>
    Value get (const Key& key, Make&& make)
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (const auto& e : entries)
            if (e.first == key)
                return e.second;
        entries.emplace_back (key, make());
        return entries.back().second;
    }

private:
    std::mutex mutex;
    std::list<std::pair<Key, Value>> entries;
};
} // namespace dsp
