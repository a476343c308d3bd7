/*
 * Draws a 40-column bar on stderr only when it is wanted and stderr is a terminal. The bar is
 * redrawn only when the rounded percent changes, and finish blanks the line if anything was drawn.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

ProgressBar::ProgressBar (bool wanted) : active (wanted && isatty (STDERR_FILENO) != 0) {}

void ProgressBar::show (double fraction)
{
    if (! active)
        return;
    const int percent = (int) (fraction * 100.0 + 0.5);
    if (percent == lastPercent)
        return;
    lastPercent = percent;

    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    // At fraction 0.456 the percent is 46, which fills 46 × 40 / 100 = 18 of the 40 columns.
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = 0;
    std::fprintf (stderr, "\rrendering [%s] %3d %%", bar, percent);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (active && lastPercent >= 0)
    {
        std::fprintf (stderr, "\r%60s\r", "");
        std::fflush (stderr);
    }
}
