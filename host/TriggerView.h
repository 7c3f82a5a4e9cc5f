// The trigger signal for the plot: a display copy of what the gate listens
// to, the undelayed input through the same kind of band-pass the trigger
// filter uses (the Audio EQ Cookbook's band-pass with 0 dB peak gain, at the
// filter's published centre and Q). It is computed here in the host, not
// read from the plug-in, and need not match the plug-in's samples exactly.
#pragma once

#include <string>

class TriggerView {
public:
    // filter: the trigger filter parameter (0 all, 1 high, 2 mid, 3 low);
    // any other value shows the plain input.
    TriggerView(float filter, double sampleRate);

    // Filters n frames of both channels; out may not alias in.
    void process(const float* left, const float* right, float* outLeft, float* outRight, int n);

    // "no filter", "mid band-pass, 900 Hz".
    const std::string& description() const { return text; }

private:
    struct Channel {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        float step(double x, double b0, double b2, double a1, double a2);
    };
    bool active = false;
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
    Channel channels[2];
    std::string text;
};
