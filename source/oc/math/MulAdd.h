#pragma once

#include "oc/math/ForceInline.h"
#include "oc/math/WideArithmetic.h"

#include <type_traits>

namespace oc
{
// mulAdd<kFused> (a, b, c) is a * b + c, a multiply-add as the loops write
// it. The loops compiled for processors with FMA (the engine's AVX2 and
// AVX-512 loops) pass kFused; there the compiler fuses the product with the
// sum where it sees fit. a is a double or float, or a GCC vector of them (Pair
// and Quad have overloads next to them); b and c are of a's type or scalars,
// which are spread over its lanes.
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
        return a * b + c;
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
