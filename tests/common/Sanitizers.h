#pragma once

// True in a build instrumented by AddressSanitizer, ThreadSanitizer or
// UndefinedBehaviorSanitizer, where code runs many times slower: heavy sweeps
// thin out there (the Release build runs them in full).
namespace kestra_test
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
} // namespace kestra_test
