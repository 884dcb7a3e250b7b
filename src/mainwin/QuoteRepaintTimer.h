#pragma once
// tmrRefreshHQ: while changed quote cells are highlighted, the price page shown is repainted
// at the highlight time (never below 100 ms) so that highlights expire. Each tick stops the
// timer, repaints and starts it again, so a slow repaint never queues ticks. GUI thread only.

#include <QObject>
#include <QTimer>
#include <functional>

class TQuoteRepaintTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumMs = 100;
    // repaint: TfrmMain.RepaintPricePage (FNowTick and the active price grid).
    explicit TQuoteRepaintTimer(std::function<void()> repaint, QObject* parent = nullptr);
    // UseHQFlash and FlashShowTime of the preferences.
    void Apply(bool highlighting, int flashShowTimeMs);
    const QTimer& Timer() const { return timer_; }
    void Tick();

private:
    std::function<void()> repaint_;
    QTimer timer_;
};
