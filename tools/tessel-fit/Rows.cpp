/*
 * Builds the table of rows to fit by pairing each barycentric entry with a closure that evaluates
 * the matching circuit response. Each table's index is decoded into its switch positions. Rows
 * whose Bary has n of zero or less are dropped, so the result can be shorter than the tables. Each
 * closure captures its switch positions by value, so it stays valid after this function returns.
 */
#include "Rows.h"

#include "Console.h"

namespace tesselfit
{

std::vector<RowTarget> allRows()
{
    using namespace tessel::model;
    std::vector<RowTarget> rows;
    // The closure signature is always (x, y, f). Responses that do not depend on a knob simply
    // ignore that argument.
    auto add = [&] (std::string name, const Bary& b, std::function<std::complex<double> (double, double, double)> h)
    {
        if (b.n > 0)
            rows.push_back ({ std::move (name), b, std::move (h) });
    };

    // The high-pass table is read from index 1 to 4, so entry 0 is never turned into a row here.
    for (int hp = 1; hp <= 4; ++hp)
        add ("kHighPass[" + std::to_string (hp) + "]", kHighPass[(size_t) hp],
             [hp] (double, double, double f) { return highPassResponse (hp, f); });

    for (int i = 0; i < 100; ++i)
    {
        // Decodes the index as hp 0–4, lf 0–4, hf 0–3. For example, i = 37 gives hp 1, lf (17 / 4)
        // = 4, hf 1.
        const int hp = i / 20, lf = (i % 20) / 4, hf = i % 4;
        add ("kNetR[" + std::to_string (i) + "] hp " + std::to_string (hp) + " lf " + std::to_string (lf) + " hf "
                 + std::to_string (hf),
             kNetR[(size_t) i],
             [hp, lf, hf] (double x, double y, double f) { return shelfResponse (hp, lf, hf, x, y, f); });
    }

    for (int i = 0; i < 12; ++i)
    {
        // Indices 0–5 are the normal mids 1–6 and indices 6–11 are the Hi-Q ones. For example, i =
        // 8 gives Hi-Q mid 3.
        const int hiQ = i / 6, mid = i % 6 + 1;
        add ("kMid[" + std::to_string (i) + "] mid " + std::to_string (mid) + (hiQ ? " Hi-Q" : ""), kMid[(size_t) i],
             [mid, hiQ] (double x, double, double f) { return bellResponse (mid, hiQ, x, f); });
    }

    for (int i = 0; i < 20; ++i)
    {
        // For example, i = 7 gives hp 2, lp 2. The high-pass runs 1–4 and the low-pass 0–4.
        const int hp = i / 5 + 1, lp = i % 5;
        add ("kPair[" + std::to_string (i) + "] hp " + std::to_string (hp) + " lp " + std::to_string (lp), kPair[(size_t) i],
             [hp, lp] (double, double, double f) { return pairResponse (hp, lp, f); });
    }
    return rows;
}

} // namespace tesselfit
