#pragma once

// A progress bar on stderr, drawn only when stderr is a terminal.
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    void show (double fraction);
    void finish();

private:
    bool active;
    int lastPercent = -1;
};
