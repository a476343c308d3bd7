#pragma once

#include "oc/math/ForceInline.h"
#include "oc/math/WideArithmetic.h"

#include <type_traits>

#if KESTRA_WIDE_ARITHMETIC && ! defined(__clang__)
// Declares the processor's fused multiply-add builtins used below (GCC
// expands them where the loops compiled for FMA inline them).
#include <immintrin.h>
#endif

namespace oc
{
// mulAdd<kFused> (a, b, c) is a * b + c. With kFused the product is not
// rounded on its own: one fused multiply-add, for the loops compiled for
// processors with FMA (the engine's AVX2 and AVX-512 loops); without it the
// product and the sum each round, as everywhere else.
//
// The core is compiled without the compiler's own fusing (-ffp-contract=off),
// so a loop's arithmetic is what its source says: every fused step is one of
// these, whatever the code around it, and an edit elsewhere in a loop cannot
// move its results by a rounding. a is a double or float, or a GCC vector of
// them (Pair and Quad have overloads next to them); b and c are of a's type or
// scalars, which are spread over its lanes. Negated forms are these with a
// negated operand (negation is exact).
namespace lanes
{
#if defined(__GNUC__)
    typedef double Double2 __attribute__ ((vector_size (16)));
    typedef double Double4 __attribute__ ((vector_size (32)));
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef float Float8 __attribute__ ((vector_size (32)));

    template <typename T>
    constexpr bool kIsVector = std::is_same<T, Double2>::value || std::is_same<T, Double4>::value
                            || std::is_same<T, Float4>::value || std::is_same<T, Float8>::value;
#else
    template <typename T>
    constexpr bool kIsVector = false;
#endif
    template <typename T>
    constexpr bool kIsLane = std::is_same<T, double>::value || std::is_same<T, float>::value || kIsVector<T>;

    // x in every lane of T (or x itself where it already is a T).
    template <typename T, typename S>
    KESTRA_INLINE T spread (S x) noexcept
    {
        if constexpr (std::is_same<T, S>::value || ! kIsVector<T>)
        {
            return (T) x;
        }
        else
        {
            T r {};
            for (int i = 0; i < (int) (sizeof (T) / sizeof (r[0])); ++i)
                r[i] = x;
            return r;
        }
    }

    template <bool kFused, typename T>
    KESTRA_INLINE T fusedOrNot (T a, T b, T c) noexcept
    {
#if KESTRA_WIDE_ARITHMETIC
        if constexpr (kFused)
        {
            if constexpr (std::is_same<T, double>::value)
                return __builtin_fma (a, b, c);
            else if constexpr (std::is_same<T, float>::value)
                return __builtin_fmaf (a, b, c);
#if defined(__clang__)
            // Clang checks the processor's builtins against the function they
            // are written in, not the loop they end up in: lane by lane, with
            // the generic builtin, which becomes the instruction there.
            else
            {
                T r {};
                for (int i = 0; i < (int) (sizeof (T) / sizeof (r[0])); ++i)
                    r[i] = std::is_same<decltype (+r[0]), double>::value ? __builtin_fma (a[i], b[i], c[i])
                                                                         : __builtin_fmaf (a[i], b[i], c[i]);
                return r;
            }
#else
            else if constexpr (std::is_same<T, Double2>::value)
                return __builtin_ia32_vfmaddpd (a, b, c);
            else if constexpr (std::is_same<T, Double4>::value)
                return __builtin_ia32_vfmaddpd256 (a, b, c);
            else if constexpr (std::is_same<T, Float4>::value)
                return __builtin_ia32_vfmaddps (a, b, c);
            else
                return __builtin_ia32_vfmaddps256 (a, b, c);
#endif
        }
        else
#else
        static_assert (! kFused, "fused multiply-adds only in the loops built for FMA");
#endif
        {
            return a * b + c;
        }
    }
} // namespace lanes

template <bool kFused, typename T, typename B, typename C,
          typename = std::enable_if_t<lanes::kIsLane<T> && (std::is_same<B, T>::value || std::is_arithmetic<B>::value)
                                      && (std::is_same<C, T>::value || std::is_arithmetic<C>::value)>>
KESTRA_INLINE T mulAdd (T a, B b, C c) noexcept
{
    return lanes::fusedOrNot<kFused> (a, lanes::spread<T> (b), lanes::spread<T> (c));
}
} // namespace oc
