#pragma once

#include "oc/math/Pair.h"

namespace oc
{
// Two Pairs side by side: the stereo engine interpolates its main input and its
// key together, in one AVX register where the loop has AVX. Each lane does
// exactly the arithmetic of the scalar code, as in Pair. Where the compiler
// has no vector extensions the quad is two Pairs.
struct Quad
{
#if defined(__GNUC__)
    typedef double Vec __attribute__ ((vector_size (32)));
    Vec v;

    Quad() noexcept : v { 0.0, 0.0, 0.0, 0.0 } {}
    Quad (double x) noexcept : v { x, x, x, x } {}
    Quad (Pair a, Pair b) noexcept : v { a[0], a[1], b[0], b[1] } {}
    explicit Quad (const Vec& x) noexcept : v (x) {}

    double operator[] (int i) const noexcept { return v[i]; }
    Pair low() const noexcept { return Pair (v[0], v[1]); }

    // By reference: a 32-byte vector passed by value changes the calling
    // convention where AVX is off (the baseline loop).
    friend Quad operator+ (const Quad& a, const Quad& b) noexcept { return Quad (a.v + b.v); }
    friend Quad operator* (const Quad& a, const Quad& b) noexcept { return Quad (a.v * b.v); }
#else
    Pair lo, hi;

    Quad() noexcept {}
    Quad (double x) noexcept : lo (x), hi (x) {}
    Quad (Pair a, Pair b) noexcept : lo (a), hi (b) {}

    double operator[] (int i) const noexcept { return i < 2 ? lo[i] : hi[i - 2]; }
    Pair low() const noexcept { return lo; }

    friend Quad operator+ (Quad a, Quad b) noexcept { return Quad (a.lo + b.lo, a.hi + b.hi); }
    friend Quad operator* (Quad a, Quad b) noexcept { return Quad (a.lo * b.lo, a.hi * b.hi); }
#endif

    Quad& operator+= (const Quad& b) noexcept { return *this = *this + b; }
};

// a * b + c in every lane (see MulAdd.h).
template <bool kFused>
KESTRA_INLINE Quad mulAdd (const Quad& a, const Quad& b, const Quad& c) noexcept
{
#if defined(__GNUC__)
    return Quad (mulAdd<kFused> (a.v, b.v, c.v));
#else
    return Quad (mulAdd<kFused> (a.lo, b.lo, c.lo), mulAdd<kFused> (a.hi, b.hi, c.hi));
#endif
}
} // namespace oc
