#pragma once
// The message-hint popup: small windows that slide in at the taskbar's edge of the work
// area, stack up while room is left, stay TimeOut seconds and slide out. The placement is
// computed by the free functions below, which take the screen's rectangles.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

enum TaskbarEdgeValue {
    kTaskbarUnknown = -1,
    kTaskbarLeft = 0,
    kTaskbarTop = 1,
    kTaskbarRight = 2,
    kTaskbarBottom = 3
};

// The taskbar's edge from its rectangle relative to its screen's origin.
int GetTaskbarEdge(const QRect& taskbar);
// The taskbar's rectangle (relative to the screen's origin) from the screen's whole and
// available geometry; nullopt when the two are equal (no taskbar).
std::optional<QRect> TaskbarRect(const QRect& screenGeometry, const QRect& availableGeometry);
// The edge for a screen, kTaskbarUnknown without a taskbar.
int TaskbarEdgeOfScreen(const QRect& screenGeometry, const QRect& availableGeometry);
// Top-left corner of a popup of size placed offset pixels into the stack.
QPoint MsgHintPosition(int edge, const QRect& workArea, const QSize& size, int offset, int startX,
                       int startY);

class TfrmCvMsgHint : public QWidget {
    Q_OBJECT
public:
    TfrmCvMsgHint(const QString& title, const QString& text, int timeOutSeconds, int edge,
                  const QRect& target);
    QLabel* lblTitle() const { return lblTitle_; }
    QLabel* lblText() const { return lblText_; }
    QRect target() const { return target_; }
    // The grow step: 1 pixel at first, 9 more every 25 ms.
    void slideStep();
    void shrinkStep();

signals:
    void clicked(TfrmCvMsgHint* popup);
    void closed(TfrmCvMsgHint* popup);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeExtent(int extent);

    QColor startColour_;
    int edge_;
    QRect target_;
    int extent_ = 1;
    bool closedOnce_ = false;
    QLabel* lblTitle_;
    QLabel* lblText_;
    QTimer* tmrScroll_;
    QTimer* tmrscrollDown_;
    QTimer* tmrExit_;
};

class TCvFuMsgHint : public QObject {
    Q_OBJECT
public:
    using ScreenAreas = std::function<std::pair<QRect, QRect>()>; // geometry, available

    explicit TCvFuMsgHint(QObject* parent = nullptr);
    ~TCvFuMsgHint() override;

    int TimeOut = 7;
    QString Text = QStringLiteral("text");
    QString Title = QStringLiteral("title");
    QPointer<QWidget> FlashImg;
    int PopupStartX = 16;
    int PopupStartY = 2;

    bool Popup();
    void StartFlash();
    void StopFlash();
    void FlashTimer();

    int shownCount() const { return shown_; }
    bool isFlashing() const;
    QList<TfrmCvMsgHint*> popups() const;
    // Tests place popups against rectangles of their own.
    void setScreenAreas(ScreenAreas areas) { screenAreas_ = std::move(areas); }

signals:
    void clicked(TfrmCvMsgHint* popup);

private:
    void popupClosed(TfrmCvMsgHint* popup);

    static constexpr int kWidth = 205;
    static constexpr int kHeight = 121;
    static constexpr int kGap = 2;
    int shown_ = 0;
    int offset_ = 0;
    int lastEdge_ = kTaskbarUnknown - 1;
    QTimer* flashTimer_;
    ScreenAreas screenAreas_;
    QList<QPointer<TfrmCvMsgHint>> popups_;
};
