// The progress bar on standard error, drawn only when standard error is a
// terminal, and wiped when the run ends.
#pragma once

class Progress {
public:
    Progress(long long totalFrames, int sampleRate, bool wanted);
    ~Progress();

    void update(long long doneFrames);
    // Clears the bar's line.
    void finish();

private:
    long long total;
    int rate;
    bool shown;
    int lastPermille = -1;
};
