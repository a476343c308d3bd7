// Prints the circuit's figures, for choosing component values.
#include "Console.h"

#include <cmath>
#include <cstdio>

using namespace tesselfit;
// Magnitude in decibels. A response of exactly zero gives minus infinity.
static double db (std::complex<double> h) { return 20.0 * std::log10 (std::abs (h)); }

int main()
{
    // Each high-pass option is shown at its low corner region, mid-band and top of the audio band.
    for (int hp = 1; hp <= 4; ++hp)
        std::printf ("hp %d: 45 Hz %.2f  1k %.2f 20k %.2f\n", hp, db (highPassResponse (hp, 45)), db (highPassResponse (hp, 1000)),
                     db (highPassResponse (hp, 20000)));
    // The low-pass options 0–4 are each paired with high-pass 1.
    for (int lp = 0; lp < 5; ++lp)
        std::printf ("lp %d (hp1): 5k %.2f 10k %.2f  20k %.2f\n", lp, db (pairResponse (1, lp, 5000)), db (pairResponse (1, lp, 10000)),
                     db (pairResponse (1, lp, 20000)));
    // The arguments follow shelfResponse(hp, lf, hf, x, y, f). Here only the low shelf is switched
    // in, with the high knob y held at its centre of .5.
    for (int lf = 1; lf <= 4; ++lf)
        std::printf ("lf %d: x0 20Hz %.2f  x1 20Hz %.2f  x.5 %.2f  x1 1k %.2f x1 20k %.2f\n", lf, db (shelfResponse (0, lf, 0, 0, .5, 20)),
                     db (shelfResponse (0, lf, 0, 1, .5, 20)), db (shelfResponse (0, lf, 0, .5, .5, 100)),
                     db (shelfResponse (0, lf, 0, 1, .5, 1000)), db (shelfResponse (0, lf, 0, 1, .5, 20000)));
    for (int hf = 1; hf <= 3; ++hf)
        std::printf ("hf %d: y0 20k %.2f  y1 20k %.2f  y1 1k %.2f y1 100 %.2f\n", hf, db (shelfResponse (0, 0, hf, .5, 0, 20000)),
                     db (shelfResponse (0, 0, hf, .5, 1, 20000)), db (shelfResponse (0, 0, hf, .5, 1, 1000)),
                     db (shelfResponse (0, 0, hf, .5, 1, 100)));
    // Probe frequencies for mids 1–6, indexed by m − 1.
    const double fm[6] = { 360, 700, 1600, 3200, 4800, 7200 };
    for (int q = 0; q < 2; ++q)
        for (int m = 1; m <= 6; ++m)
        {
            // -3 dB-from-peak bandwidth in octaves at full boost and at a quarter boost
            auto bw = [&] (double x)
            {
                // Both edges start at the probe frequency and step outward by 1% until the level
                // drops to half the peak's dB. For example, a 12 dB peak stops at 6 dB. If the
                // peak is 0 dB or less, both loops end at once and the result is 0.
                const double peak = db (bellResponse (m, q, x, fm[m - 1]));
                double lo = fm[m - 1], hi = fm[m - 1];
                while (db (bellResponse (m, q, x, lo)) > peak / 2) lo /= 1.01;
                while (db (bellResponse (m, q, x, hi)) > peak / 2) hi *= 1.01;
                // Width in octaves. For example, lo = fm/2 and hi = 2·fm gives 2.
                return std::log2 (hi / lo);
            };
            std::printf ("mid %d q%d: x0 %.2f x.5 %.2f x1 %.2f  x.75 %.2f  bw(x1) %.2f oct bw(.75) %.2f oct\n", m, q,
                         db (bellResponse (m, q, 0, fm[m - 1])), db (bellResponse (m, q, .5, fm[m - 1])),
                         db (bellResponse (m, q, 1, fm[m - 1])), db (bellResponse (m, q, .75, fm[m - 1])), bw (1), bw (.75));
        }
    // Compares each high-pass against hp 0 with the low shelf boosted, showing how the two
    // sections interact.
    for (int hp = 1; hp <= 4; ++hp)
        std::printf ("interplay hp %d lf 2 x1: 20Hz %.2f (hp0 %.2f)  100Hz %.2f (hp0 %.2f) hf1 y1 50Hz %.3f\n", hp,
                     db (shelfResponse (hp, 2, 0, 1, .5, 20)), db (shelfResponse (0, 2, 0, 1, .5, 20)),
                     db (shelfResponse (hp, 2, 0, 1, .5, 100)), db (shelfResponse (0, 2, 0, 1, .5, 100)),
                     db (shelfResponse (hp, 0, 1, .5, 1, 50)));
    const double fs[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    // Full sweep of each low shelf at full boost (x 1) and full cut (x 0) over the fs grid.
    for (int lf = 1; lf <= 4; ++lf)
    {
        std::printf ("lf %d x1:", lf);
        for (double f : fs) std::printf (" %6.2f", db (shelfResponse (0, lf, 0, 1, .5, f)));
        std::printf ("\n      x0:");
        for (double f : fs) std::printf (" %6.2f", db (shelfResponse (0, lf, 0, 0, .5, f)));
        std::printf ("\n");
    }
    // The same sweep for the high shelves, with y at 1 and at 0 and x held at .5.
    for (int hf = 1; hf <= 3; ++hf)
    {
        std::printf ("hf %d y1:", hf);
        for (double f : fs) std::printf (" %6.2f", db (shelfResponse (0, 0, hf, .5, 1, f)));
        std::printf ("\n      y0:");
        for (double f : fs) std::printf (" %6.2f", db (shelfResponse (0, 0, hf, .5, 0, f)));
        std::printf ("\n");
    }
}
