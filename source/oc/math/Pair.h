#pragma once

#include "oc/math/MulAdd.h"

#include <cmath>
#include <cstdint>

namespace oc
{
// Two doubles that are worked on together: the two channels of a stereo engine
// run their side-chain filters side by side in one SSE2 register. Each lane
// does exactly the arithmetic of the scalar code, so the results are the same
// bit for bit. Where the compiler has no vector extensions the pair is two
// plain doubles.
struct Pair
{
#if defined(__GNUC__)
    typedef double Vec __attribute__ ((vector_size (16)));
    typedef std::int64_t Mask __attribute__ ((vector_size (16)));
    Vec v;

    Pair() noexcept : v { 0.0, 0.0 } {}
    Pair (double x) noexcept : v { x, x } {}
    Pair (double a, double b) noexcept : v { a, b } {}
    explicit Pair (Vec x) noexcept : v (x) {}

    double operator[] (int i) const noexcept { return v[i]; }

    // Both lanes rounded to single precision into out[0] and out[1], and back.
    void storeFloats (float* out) const noexcept
    {
        typedef float Floats __attribute__ ((vector_size (8)));
        const Floats f = __builtin_convertvector (v, Floats);
        __builtin_memcpy (out, &f, sizeof f);
    }
    static Pair loadFloats (const float* in) noexcept
    {
        typedef float Floats __attribute__ ((vector_size (8)));
        Floats f;
        __builtin_memcpy (&f, in, sizeof f);
        return Pair (__builtin_convertvector (f, Vec));
    }

    friend Pair operator+ (Pair a, Pair b) noexcept { return Pair (a.v + b.v); }
    friend Pair operator- (Pair a, Pair b) noexcept { return Pair (a.v - b.v); }
    friend Pair operator* (Pair a, Pair b) noexcept { return Pair (a.v * b.v); }
    friend Pair operator- (Pair a) noexcept { return Pair (-a.v); }

    friend Pair abs (Pair a) noexcept
    {
        const Mask noSign = { INT64_MAX, INT64_MAX };
        return Pair ((Vec) ((Mask) a.v & noSign));
    }

    // Lanes whose magnitude is below floor become 0 (NaN passes through).
    friend Pair flush (Pair a, double floor) noexcept
    {
        const Mask tiny = abs (a).v < floor;
        return Pair ((Vec) ((Mask) a.v & ~tiny));
    }

    // a where x > y, else b.
    friend Pair selectGreater (Pair x, Pair y, Pair a, Pair b) noexcept
    {
        const Mask m = x.v > y.v;
        return Pair ((Vec) (((Mask) a.v & m) | ((Mask) b.v & ~m)));
    }
#else
    double v[2];

    Pair() noexcept : v { 0.0, 0.0 } {}
    Pair (double x) noexcept : v { x, x } {}
    Pair (double a, double b) noexcept : v { a, b } {}

    double operator[] (int i) const noexcept { return v[i]; }

    void storeFloats (float* out) const noexcept
    {
        out[0] = (float) v[0];
        out[1] = (float) v[1];
    }
    static Pair loadFloats (const float* in) noexcept { return { (double) in[0], (double) in[1] }; }

    friend Pair operator+ (Pair a, Pair b) noexcept { return { a.v[0] + b.v[0], a.v[1] + b.v[1] }; }
    friend Pair operator- (Pair a, Pair b) noexcept { return { a.v[0] - b.v[0], a.v[1] - b.v[1] }; }
    friend Pair operator* (Pair a, Pair b) noexcept { return { a.v[0] * b.v[0], a.v[1] * b.v[1] }; }
    friend Pair operator- (Pair a) noexcept { return { -a.v[0], -a.v[1] }; }
    friend Pair abs (Pair a) noexcept { return { std::abs (a.v[0]), std::abs (a.v[1]) }; }

    friend Pair flush (Pair a, double floor) noexcept
    {
        return { std::abs (a.v[0]) < floor ? 0.0 : a.v[0], std::abs (a.v[1]) < floor ? 0.0 : a.v[1] };
    }

    friend Pair selectGreater (Pair x, Pair y, Pair a, Pair b) noexcept
    {
        return { x.v[0] > y.v[0] ? a.v[0] : b.v[0], x.v[1] > y.v[1] ? a.v[1] : b.v[1] };
    }
#endif

    Pair& operator+= (Pair b) noexcept { return *this = *this + b; }
    Pair& operator-= (Pair b) noexcept { return *this = *this - b; }
};

// a * b + c in both lanes (see MulAdd.h).
template <bool kFused>
KESTRA_INLINE Pair mulAdd (Pair a, Pair b, Pair c) noexcept
{
#if defined(__GNUC__)
    return Pair (mulAdd<kFused> (a.v, b.v, c.v));
#else
    return Pair (mulAdd<kFused> (a[0], b[0], c[0]), mulAdd<kFused> (a[1], b[1], c[1]));
#endif
}
} // namespace oc
