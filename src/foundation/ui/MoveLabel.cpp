/*
 * A repeating timer, created with the label, drives Step(); Start() and Stop() only switch that
 * timer.
 */
#include "MoveLabel.h"

#include <QTimer>

TMoveLabel::TMoveLabel(QWidget* parent) : QLabel(parent), timer_(new QTimer(this)) {
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    move(100, 4);
    connect(timer_, &QTimer::timeout, this, &TMoveLabel::Step);
}

bool TMoveLabel::isRunning() const {
    return timer_->isActive();
}

void TMoveLabel::Start() {
    // The interval reaches the timer only here, so a change made while running waits for the next
    // Start().
    timer_->setInterval(interval_);
    timer_->start();
}

void TMoveLabel::Stop() {
    timer_->stop();
}

void TMoveLabel::Step() {
    adjustSize();
    int left = x() - 1;
    // A label 80 wide wraps when left comes to -80, just out of sight. Without a parent it keeps
    // moving left.
    if (left <= -width() && parentWidget())
        left = parentWidget()->width();
    move(left, y());
}
