#pragma once

#include <complex>
#include <vector>

namespace tesselfit
{

// A linear circuit of resistors, capacitors, inductors with winding resistance,
// potentiometers, ideal op-amps and ideal gain stages, driven by a 1 V source
// and solved by modified nodal analysis at one frequency at a time.
//
// Node 0 is ground. Elements are kept as a list and stamped afresh for every
// frequency, so one Circuit can be evaluated over a whole grid.
class Circuit
{
public:
    int node();                                             // a new node
    void resistor (int a, int b, double ohms);
    void capacitor (int a, int b, double farads);
    void inductor (int a, int b, double henries, double windingOhms);
    // A potentiometer of total resistance `ohms` between ends a and b with its
    // wiper w at travel t (0 at a, 1 at b). Each track part keeps `endOhms`
    // of contact resistance, so the wiper never shorts to an end.
    void pot (int a, int w, int b, double ohms, double t, double endOhms = 10.0);
    // One section of a pot used as a variable resistor: `ohms` * t between a and b.
    void rheostat (int a, int b, double ohms, double t, double endOhms = 10.0);
    // Ideal op-amp: output drives node `out` so that plus and minus are equal.
    void opAmp (int plus, int minus, int out);
    // Ideal voltage amplifier: V(out) = gain * V(in).
    void gain (int in, int out, double g);
    // The 1 V source that drives the circuit at `at`.
    void source (int at);

    // V(out) / V(source) at f Hz.
    std::complex<double> respond (double f, int out) const;

private:
    enum class Kind { resistor, capacitor, inductor, opAmp, gain, source };
    struct Element
    {
        Kind kind;
        int a, b, c;
        double value, extra;
    };
    int nodes = 1;
    std::vector<Element> elements;
};

} // namespace tesselfit
