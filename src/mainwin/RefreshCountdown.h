#pragma once
// The count of the 1-second refresh timer: the automatic query refresh comes 15 seconds
// after the last refresh of the current trade page of any kind, since every refresh sets the
// count back to 0.

class TRefreshCountdown {
public:
    static constexpr int kRefreshAfterSeconds = 15;

    // One second; true when the automatic refresh is due now.
    bool Tick() {
        if (++seconds_ < kRefreshAfterSeconds)
            return false;
        seconds_ = 0;
        return true;
    }
    // Any refresh of the current trade page.
    void Reset() { seconds_ = 0; }
    int Seconds() const { return seconds_; }

private:
    int seconds_ = 0;
};
