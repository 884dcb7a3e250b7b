/*
 * Repeats a repaint callback from one QTimer: Apply sets the pace and turns it on or off, and Tick
 * runs the callback between a stop and a start.
 */
#include "QuoteRepaintTimer.h"

#include <algorithm>

TQuoteRepaintTimer::TQuoteRepaintTimer(std::function<void()> repaint, QObject* parent)
    : QObject(parent), repaint_(std::move(repaint)) {
    timer_.setObjectName(QStringLiteral("tmrRefreshHQ"));
    connect(&timer_, &QTimer::timeout, this, &TQuoteRepaintTimer::Tick);
}

void TQuoteRepaintTimer::Apply(bool highlighting, int flashShowTimeMs) {
    // A setting of 0 gives 100 ms, while 250 stays 250.
    timer_.setInterval(std::max(kMinimumMs, flashShowTimeMs));
    if (highlighting)
        timer_.start();
    else
        timer_.stop();
}

void TQuoteRepaintTimer::Tick() {
    timer_.stop();
    if (repaint_)
        repaint_();
    timer_.start();
}
