#pragma once
// The resizes of watched widgets, reported once per turn of the event loop. A drag of a window's
// edge resizes the panels under it once per pixel, and one layout change resizes several panels
// at once; whoever lays something out after them needs only the sizes they ended with. The
// report names each widget resized in that turn once, in the order of their first resize.
// GUI thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

class TResizeNotices : public QObject {
public:
    // resized: the widgets resized in the turn (none after a bare Touch()).
    using Report = std::function<void(const QList<QWidget*>& resized)>;
    explicit TResizeNotices(Report report, QObject* parent = nullptr);

    void Watch(QWidget* widget);
    // The layout changed otherwise: a report follows at the end of this turn too.
    void Touch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void flush();

    Report report_;
    QList<QPointer<QWidget>> watched_;
    QList<QPointer<QWidget>> resized_;
    QTimer turn_;
};
