#pragma once

// On x86 with GCC or Clang the hottest loops are also compiled for AVX2 with
// fused multiply-add, and chosen at run time where the processor has them.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KESTRA_WIDE_ARITHMETIC 1
#else
#define KESTRA_WIDE_ARITHMETIC 0
#endif

namespace oc
{
// Whether this processor runs the loops compiled for AVX2 and FMA.
inline bool processorHasWideArithmetic() noexcept
{
#if KESTRA_WIDE_ARITHMETIC
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

// Whether it also runs the loops compiled for AVX-512's thirty-two registers
// (with 256-bit vectors, VL).
inline bool processorHasWideRegisters() noexcept
{
#if KESTRA_WIDE_ARITHMETIC
    return processorHasWideArithmetic() && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl");
#else
    return false;
#endif
}
} // namespace oc
