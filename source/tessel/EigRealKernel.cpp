/*
 * Finds every eigenvalue of a real square matrix held row-major in caller storage. eigRealInPlace
 * views the buffer through Matrix and runs three passes in a fixed order. balance evens out row
 * and column norms, reduceToHessenberg zeroes everything below the subdiagonal, and hessenbergQr
 * deflates the Hessenberg matrix from the bottom by double-shift steps. That last pass writes real
 * parts to wr and imaginary parts to wi, then packs them into out. Each pass overwrites the matrix
 * in place, so the input is lost, and none of them allocates.
 */
#include "tessel/EigRealKernel.h"

#include <utility>

#include <cmath>

namespace tessel
{
namespace
{
// Non-owning row-major view: v points at n*n caller-owned doubles, and operator() does no bounds
// check.
struct Matrix
{
    double* v;
    int n;
    double& operator() (int r, int c) const noexcept { return v[r * n + c]; }
};

// Returns |magnitude| with the sign of s, where s == 0 counts as positive; e.g. signOf(-3, 0) is 3
// and signOf(3, -1) is -3.
double signOf (double magnitude, double s) noexcept
{
    return s >= 0.0 ? std::abs (magnitude) : -std::abs (magnitude);
}

// Scales rows and columns by powers of two (exact in floating point) so that
// each row and its column have similar norms; this keeps rounding errors of
// the QR iterations proportional to the eigenvalues' own size.
void balance (Matrix a) noexcept
{
    const double radix = 2.0;
    const double radixSq = radix * radix;
    // Sweeps repeat until one whole pass over all rows scales nothing.
    bool done = false;
    while (! done)
    {
        done = true;
        for (int i = 0; i < a.n; ++i)
        {
            // c and r are the off-diagonal 1-norms of column i and row i; the diagonal element is
            // left out because the scaling does not change it.
            double r = 0.0, c = 0.0;
            for (int j = 0; j < a.n; ++j)
            {
                if (j != i)
                {
                    c += std::abs (a (j, i));
                    r += std::abs (a (i, j));
                }
            }
            // A row or column with no off-diagonal mass cannot be evened out, and with c == 0 the
            // loop below would never end, so it is skipped.
            if (c == 0.0 || r == 0.0)
                continue;

            const double sum = c + r;
            double g = r / radix;
            double f = 1.0;
            // The loops find the power of two f that brings c*f^2 within a factor 2 of r. E.g. c =
            // 1, r = 16: c goes 1, 4, 16 while f goes 1, 2, 4, so the new column and row norms are
            // both 4.
            while (c < g)
            {
                f *= radix;
                c *= radixSq;
            }
            g = r * radix;
            while (c > g)
            {
                f /= radix;
                c /= radixSq;
            }
            // Here c holds c*f^2, so (c + r)/f is the new sum c*f + r/f. The row is scaled only
            // when that cuts the sum by more than 5%, which makes the sweeps end. In the example
            // above, 32/4 = 8 is below 0.95*17.
            if ((c + r) / f < 0.95 * sum)
            {
                done = false;
                g = 1.0 / f;
                // Row i is divided by f and column i multiplied by f, which is D^-1 A D with f at
                // position i; the eigenvalues and a(i,i) are unchanged.
                for (int j = 0; j < a.n; ++j)
                    a (i, j) *= g;
                for (int j = 0; j < a.n; ++j)
                    a (j, i) *= f;
            }
        }
    }
}

// Reduction to upper Hessenberg form by elementary similarity transforms with
// pivoting on the largest element below the diagonal.
void reduceToHessenberg (Matrix a) noexcept
{
    // Step m clears column m-1 below the subdiagonal; for n <= 2 the matrix is already Hessenberg
    // and the loop does not run.
    for (int m = 1; m < a.n - 1; ++m)
    {
        // Pivot on the entry of largest magnitude in column m-1 over rows m..n-1, so that every
        // multiplier y has magnitude at most 1.
        double x = 0.0;
        int i = m;
        for (int j = m; j < a.n; ++j)
        {
            if (std::abs (a (j, m - 1)) > std::abs (x))
            {
                x = a (j, m - 1);
                i = j;
            }
        }
        // Swapping rows i and m and then the same columns is a permutation similarity. Row entries
        // left of column m-1 are already zero in both rows, so they are not swapped.
        if (i != m)
        {
            for (int j = m - 1; j < a.n; ++j)
                std::swap (a (i, j), a (m, j));
            for (int j = 0; j < a.n; ++j)
                std::swap (a (j, i), a (j, m));
        }
        // A zero pivot means the whole column is already zero below the subdiagonal.
        if (x == 0.0)
            continue;

        for (i = m + 1; i < a.n; ++i)
        {
            double y = a (i, m - 1);
            if (y == 0.0)
                continue;
            // Row i loses y times row m, and then column m gains y times column i; this right-side
            // inverse completes the similarity.
            y /= x;
            a (i, m - 1) = y;
            for (int j = m; j < a.n; ++j)
                a (i, j) -= y * a (m, j);
            for (int j = 0; j < a.n; ++j)
                a (j, m) += y * a (j, i);
        }
    }
    // The multipliers stored below the subdiagonal are not part of the result.
    for (int r = 2; r < a.n; ++r)
        for (int c = 0; c < r - 1; ++c)
            a (r, c) = 0.0;
}

// Takes eigenvalues from the bottom of the Hessenberg matrix. When a 1x1 or 2x2 block splits off
// at row nn it yields one or two values; otherwise it applies a double-shift QR step to rows
// l..nn. It repeats until nn falls below 0.
void hessenbergQr (Matrix a, double* wr, double* wi, std::complex<double>* out) noexcept
{
    const int n = a.n;

    // norm sums the magnitudes of the Hessenberg part and stands in for the local scale when both
    // neighbouring diagonal entries are zero.
    double norm = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = std::max (i - 1, 0); j < n; ++j)
            norm += std::abs (a (i, j));

    // nn is the last unresolved row; rows below it already hold found eigenvalues and are left
    // alone.
    int nn = n - 1;
    double t = 0.0;    // shift accumulated by the exceptional shifts
    double p = 0.0, q = 0.0, r = 0.0, s = 0.0, w = 0.0, x = 0.0, y = 0.0, z = 0.0;
    while (nn >= 0)
    {
        // its counts the QR steps since the last eigenvalue was found. The do loop exits once a
        // block splits off at the bottom, and the count then restarts.
        int its = 0;
        int l = 0;
        do
        {
            // Look for a negligible subdiagonal element to split the matrix.
            for (l = nn; l >= 1; --l)
            {
                s = std::abs (a (l - 1, l - 1)) + std::abs (a (l, l));
                if (s == 0.0)
                    s = norm;
                // A subdiagonal too small to change s in double precision is set to zero, which
                // splits rows l..nn off from the rest.
                if (std::abs (a (l, l - 1)) + s == s)
                {
                    a (l, l - 1) = 0.0;
                    break;
                }
            }
            x = a (nn, nn);
            if (l == nn)
            {
                // 1x1 block: the diagonal element, plus the shift t that exceptional shifts
                // removed from the diagonal.
                wr[(size_t) nn] = x + t;
                wi[(size_t) nn] = 0.0;
                --nn;
            }
            else
            {
                y = a (nn - 1, nn - 1);
                // For the 2x2 block [y, a(nn-1,nn); a(nn,nn-1), x], the eigenvalues are x + p ±
                // sqrt(p^2 + w), with p = (y - x)/2 and w the product of the off-diagonals.
                w = a (nn, nn - 1) * a (nn - 1, nn);
                if (l == nn - 1)
                {
                    p = 0.5 * (y - x);
                    q = p * p + w;
                    z = std::sqrt (std::abs (q));
                    x += t;
                    if (q >= 0.0)
                    {
                        // For a real pair, z = p + sign(p) sqrt(q) avoids cancellation, and the
                        // second root comes from the product of the roots. E.g. x = 0, y = 2, w =
                        // 3 gives p = 1, q = 4, z = 3, and roots 3 and -1.
                        z = p + signOf (z, p);
                        wr[(size_t) nn - 1] = wr[(size_t) nn] = x + z;
                        // z is zero only when p and q are both zero, a double root, and then both
                        // entries keep x.
                        if (z != 0.0)
                            wr[(size_t) nn] = x - w / z;
                        wi[(size_t) nn - 1] = wi[(size_t) nn] = 0.0;
                    }
                    else
                    {
                        // Complex pair: the real part is x + p and the imaginary parts are
                        // ±sqrt(-q), with the negative one stored at nn-1.
                        wr[(size_t) nn - 1] = wr[(size_t) nn] = x + p;
                        wi[(size_t) nn - 1] = -z;
                        wi[(size_t) nn] = z;
                    }
                    nn -= 2;
                }
                else
                {
                    if (its == 60)
                    {
                        // No convergence: settle for the diagonal.
                        for (int i = 0; i <= nn; ++i)
                        {
                            wr[(size_t) i] = a (i, i) + t;
                            wi[(size_t) i] = 0.0;
                        }
                        // nn = -1 makes the outer loop end after the break leaves the do loop.
                        nn = -1;
                        break;
                    }
                    // Normally x, y and w come from the trailing 2x2 block, giving shifts with sum
                    // x + y and product xy - w. At steps 10, 20 and 40 they come from the last two
                    // subdiagonals instead.
                    if (its == 10 || its == 20 || its == 40)
                    {
                        // Exceptional shift, to break cycles of the standard shift.
                        t += x;
                        for (int i = 0; i <= nn; ++i)
                            a (i, i) -= x;
                        s = std::abs (a (nn, nn - 1)) + std::abs (a (nn - 1, nn - 2));
                        y = x = 0.75 * s;
                        w = -0.4375 * s * s;
                    }
                    ++its;

                    // Find two consecutive small subdiagonal elements.
                    int m = nn - 2;
                    // Scanning up from nn-2, find the highest m where a(m,m-1) is negligible
                    // against the start vector (p, q, r), so the step can begin there; m == l
                    // always qualifies.
                    for (; m >= l; --m)
                    {
                        z = a (m, m);
                        r = x - z;
                        s = y - z;
                        // (p, q, r) is the nonzero part of the first column of (H - k1)(H - k2) at
                        // row m. It is scaled by its 1-norm s to keep it in range.
                        p = (r * s - w) / a (m + 1, m) + a (m, m + 1);
                        q = a (m + 1, m + 1) - z - r - s;
                        r = a (m + 2, m + 1);
                        s = std::abs (p) + std::abs (q) + std::abs (r);
                        p /= s;
                        q /= s;
                        r /= s;
                        if (m == l)
                            break;
                        const double u = std::abs (a (m, m - 1)) * (std::abs (q) + std::abs (r));
                        const double v = std::abs (p) * (std::abs (a (m - 1, m - 1)) + std::abs (z)
                                                         + std::abs (a (m + 1, m + 1)));
                        // u + v == v means u adds nothing to v, so a step started at m leaves the
                        // rows above it undisturbed.
                        if (u + v == v)
                            break;
                    }
                    // Zeroes the entries two and three below the diagonal in rows m+2..nn, the
                    // positions the coming bulge passes through.
                    for (int i = m; i < nn - 1; ++i)
                    {
                        a (i + 2, i) = 0.0;
                        if (i != m)
                            a (i + 2, i - 1) = 0.0;
                    }

                    // Double QR step on rows l..nn and columns m..nn.
                    for (int k = m; k < nn; ++k)
                    {
                        // After the first column, (p, q, r) is read from the bulge in column k-1
                        // and scaled by its 1-norm x.
                        if (k != m)
                        {
                            p = a (k, k - 1);
                            q = a (k + 1, k - 1);
                            r = 0.0;
                            if (k + 1 != nn)
                                r = a (k + 2, k - 1);
                            x = std::abs (p) + std::abs (q) + std::abs (r);
                            if (x != 0.0)
                            {
                                p /= x;
                                q /= x;
                                r /= x;
                            }
                        }
                        // s is the 2-norm of (p, q, r) with the sign of p, so p + s never cancels;
                        // a zero vector needs no reflector.
                        s = signOf (std::sqrt (p * p + q * q + r * r), p);
                        if (s == 0.0)
                            continue;

                        // At k == m the reflector only flips the sign of a(m,m-1), which is zero
                        // when m == l. Later columns collapse onto -s*x.
                        if (k == m)
                        {
                            if (l != m)
                                a (k, k - 1) = -a (k, k - 1);
                        }
                        else
                        {
                            a (k, k - 1) = -s * x;
                        }
                        // The Householder reflector is kept as (x, y, z) and (1, q, r). It is
                        // applied from the left to rows k..k+2 and from the right to columns
                        // k..k+2.
                        p += s;
                        x = p / s;
                        y = q / s;
                        z = r / s;
                        q /= p;
                        r /= p;
                        for (int j = k; j <= nn; ++j)
                        {
                            p = a (k, j) + q * a (k + 1, j);
                            // At k == nn - 1 only rows k and k+1 remain, so the third component is
                            // skipped; r was set to 0 above for the same case.
                            if (k + 1 != nn)
                            {
                                p += r * a (k + 2, j);
                                a (k + 2, j) -= p * z;
                            }
                            a (k + 1, j) -= p * y;
                            a (k, j) -= p * x;
                        }
                        // Below row k+3, these columns are zero in the Hessenberg-plus-bulge form,
                        // so the right-side update stops there.
                        const int last = nn < k + 3 ? nn : k + 3;
                        for (int i = l; i <= last; ++i)
                        {
                            p = x * a (i, k) + y * a (i, k + 1);
                            if (k + 1 != nn)
                            {
                                p += z * a (i, k + 2);
                                a (i, k + 2) -= p * r;
                            }
                            a (i, k + 1) -= p * q;
                            a (i, k) -= p;
                        }
                    }
                }
            }
        } while (nn >= 0 && l < nn - 1);
    }

    // Pairs wr and wi into out in index order.
    for (int i = 0; i < n; ++i)
        out[i] = { wr[i], wi[i] };
}
} // namespace

// Clears wr and wi, then runs the passes in order: balancing reads the full matrix, and the QR
// pass reads only the Hessenberg part.
void eigRealInPlace (double* a, int n, double* wr, double* wi, std::complex<double>* out) noexcept
{
    if (n < 1)
        return;
    for (int i = 0; i < n; ++i)
        wr[i] = wi[i] = 0.0;

    Matrix m { a, n };
    balance (m);
    reduceToHessenberg (m);
    hessenbergQr (m, wr, wi, out);
}

} // namespace tessel
