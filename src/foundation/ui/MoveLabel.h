#pragma once
// A marquee label: moves one pixel to the left every Interval milliseconds and re-enters at
// the parent's right edge once it has left on the left.

#include <QLabel>

class QTimer;

class TMoveLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int Interval READ interval WRITE setInterval)
    Q_PROPERTY(QString Caption READ text WRITE setText)
public:
    explicit TMoveLabel(QWidget* parent = nullptr);

    int interval() const { return interval_; }
    void setInterval(int milliseconds) { interval_ = milliseconds; }
    bool isRunning() const;

    void Start();
    void Stop();
    void Step();

private:
    int interval_ = 20;
    QTimer* timer_;
};
