/*
 * Places, animates and retires hint windows. Popup reads the screen's rectangles, derives the
 * taskbar's edge and the next place in the stack, and creates a window that runs itself on timers:
 * it grows to its target, waits, shrinks and closes. Closing reports back to the manager, which
 * lowers its count and forgets the window. The stack offset starts again from 0 when no window is
 * counted or the edge has changed. Flashing begins with a shown popup and goes on until StopFlash,
 * whatever the windows do.
 */
#include "uCvFuMsgHint.h"

#include "foundation/uTranslation.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// With 9 pixels every 25 ms, a hint 121 pixels high is full after 14 steps (1 + 14 * 9 = 127, cut
// to 121), about 350 ms.
constexpr int kSlideStep = 9;
constexpr int kSlideMs = 25;

// The first character of the message is a kind mark that picks the colour; the constructor leaves
// it out of the shown text.
QColor startColour(const QString& text) {
    if (text.startsWith(u'1'))
        return QColor(255, 204, 51);
    if (text.startsWith(u'2'))
        return QColor(255, 0, 0);
    return QColor(153, 204, 255);
}

} // namespace

// Bars on the left and top both start at 0,0, so their shape decides between them. A bar at 0,1040
// sized 1920 x 40 has left < top and is at the bottom.
int GetTaskbarEdge(const QRect& taskbar) {
    if (taskbar.left() == taskbar.top())
        return taskbar.height() > taskbar.width() ? kTaskbarLeft : kTaskbarTop;
    return taskbar.left() < taskbar.top() ? kTaskbarBottom : kTaskbarRight;
}

std::optional<QRect> TaskbarRect(const QRect& screen, const QRect& available) {
    // Moving the area by the screen's origin makes the comparisons work for a screen that does not
    // start at 0,0.
    const QRect a = available.translated(-screen.topLeft());
    const QRect s(QPoint(0, 0), screen.size());
    if (a.left() > s.left())
        return QRect(0, 0, a.left(), s.height());
    if (a.top() > s.top())
        return QRect(0, 0, s.width(), a.top());
    // QRect's right() and bottom() are the last pixel inside, hence the + 1 below. With a 1920 x
    // 1080 screen and 1040 available rows, the bottom values are 1079 and 1039, which gives a bar
    // at y = 1040, 40 high.
    if (a.right() < s.right())
        return QRect(a.right() + 1, 0, s.right() - a.right(), s.height());
    if (a.bottom() < s.bottom())
        return QRect(0, a.bottom() + 1, s.width(), s.bottom() - a.bottom());
    return std::nullopt;
}

int TaskbarEdgeOfScreen(const QRect& screen, const QRect& available) {
    const std::optional<QRect> bar = TaskbarRect(screen, available);
    return bar ? GetTaskbarEdge(*bar) : kTaskbarUnknown;
}

// Stacks grow upwards from the bottom, except with the taskbar on top, where they grow downwards.
// For a 1920 x 1040 area at 0,0, a 205 x 121 popup and starts of 16 and 2, offset 0 gives 1699,917
// and offset 123 gives 1699,794.
QPoint MsgHintPosition(int edge, const QRect& wa, const QSize& size, int offset, int startX, int startY) {
    const int right = wa.x() + wa.width();
    const int bottom = wa.y() + wa.height();
    switch (edge) {
    case kTaskbarLeft:
        return {wa.x() + startX, bottom - startY - size.height() - offset};
    case kTaskbarTop:
        return {right - size.width() - startX, wa.y() + startY + offset};
    default:
        return {right - size.width() - startX, bottom - startY - size.height() - offset};
    }
}

TfrmCvMsgHint::TfrmCvMsgHint(const QString& title, const QString& text, int timeOutSeconds, int edge,
                             const QRect& target)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      startColour_(startColour(text)), edge_(edge), target_(target) {
    setObjectName(QStringLiteral("frmCvMsgHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(230.0 / 255.0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSizeConstraint(QLayout::SetNoConstraint); // it slides in from 1 pixel
    lblTitle_ = new QLabel(title, this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSize(9);
    titleFont.setBold(true);
    lblTitle_->setFont(titleFont);
    lblText_ = new QLabel(this);
    lblText_->setObjectName(QStringLiteral("lblText"));
    lblText_->setWordWrap(true);
    lblText_->setAlignment(Qt::AlignCenter);
    // Skips the kind mark and shows at most ten characters: "1Meeting at noon" gives "Meeting at"
    // before the dots.
    lblText_->setText(TranslateText(QStringLiteral("新消息:"), kTransMsg) + text.mid(1, 10).trimmed() +
                      QStringLiteral("..."));
    layout->addWidget(lblTitle_);
    layout->addWidget(lblText_, 1);

    tmrScroll_ = new QTimer(this);
    tmrScroll_->setObjectName(QStringLiteral("tmrScroll"));
    tmrScroll_->setInterval(kSlideMs);
    tmrscrollDown_ = new QTimer(this);
    tmrscrollDown_->setObjectName(QStringLiteral("tmrscrollDown"));
    tmrscrollDown_->setInterval(kSlideMs);
    tmrExit_ = new QTimer(this);
    tmrExit_->setObjectName(QStringLiteral("tmrExit"));
    tmrExit_->setSingleShot(true);
    tmrExit_->setInterval(std::max(0, timeOutSeconds) * 1000);
    connect(tmrScroll_, &QTimer::timeout, this, &TfrmCvMsgHint::slideStep);
    connect(tmrscrollDown_, &QTimer::timeout, this, &TfrmCvMsgHint::shrinkStep);
    // The exit timer only starts the shrinking; shrinkStep closes the window at the end.
    connect(tmrExit_, &QTimer::timeout, tmrscrollDown_, qOverload<>(&QTimer::start));

    // The one-pixel geometry is set before the window is shown, so the full size never flashes up
    // first.
    placeExtent(1);
    tmrScroll_->start();
}

// Keeps the side at the taskbar fixed and lets the opposite side move. The target must be at least
// one pixel in the moving direction, or the clamp's bounds would cross.
void TfrmCvMsgHint::placeExtent(int extent) {
    const bool sideways = edge_ == kTaskbarLeft || edge_ == kTaskbarRight;
    extent_ = std::clamp(extent, 1, sideways ? target_.width() : target_.height());
    QRect r = target_;
    switch (edge_) {
    case kTaskbarLeft:
        r.setWidth(extent_);
        break;
    case kTaskbarRight:
        // right() + 1 - extent_ leaves exactly extent_ columns up to the unchanged right side.
        r.setLeft(target_.right() + 1 - extent_);
        break;
    case kTaskbarTop:
        r.setHeight(extent_);
        break;
    default:
        r.setTop(target_.bottom() + 1 - extent_);
        break;
    }
    setGeometry(r);
}

void TfrmCvMsgHint::slideStep() {
    const bool sideways = edge_ == kTaskbarLeft || edge_ == kTaskbarRight;
    placeExtent(extent_ + kSlideStep);
    if (extent_ >= (sideways ? target_.width() : target_.height())) {
        tmrScroll_->stop();
        // The waiting time counts from the full size, not from the creation of the window.
        tmrExit_->start();
    }
}

void TfrmCvMsgHint::shrinkStep() {
    // The smallest size stays for one tick before the close: from 121, step 14 reaches 1 and the
    // next one closes.
    if (extent_ <= 1) {
        tmrscrollDown_->stop();
        close();
        return;
    }
    placeExtent(extent_ - kSlideStep);
}

void TfrmCvMsgHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, startColour_);
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(rect(), gradient);
}

void TfrmCvMsgHint::mousePressEvent(QMouseEvent*) {
    emit clicked(this);
}

void TfrmCvMsgHint::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (closedOnce_)
        return;
    // Set before the signal, so a further close before the deferred deletion cannot report the
    // same popup twice.
    closedOnce_ = true;
    tmrScroll_->stop();
    tmrscrollDown_->stop();
    tmrExit_->stop();
    emit closed(this);
    // Freed later: the close may come from inside one of its own handlers.
    deleteLater();
}

TCvFuMsgHint::TCvFuMsgHint(QObject* parent) : QObject(parent), flashTimer_(new QTimer(this)) {
    flashTimer_->setInterval(500);
    connect(flashTimer_, &QTimer::timeout, this, &TCvFuMsgHint::FlashTimer);
    screenAreas_ = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? std::pair{screen->geometry(), screen->availableGeometry()}
                      : std::pair{QRect(), QRect()};
    };
}

TCvFuMsgHint::~TCvFuMsgHint() {
    for (const QPointer<TfrmCvMsgHint>& popup : popups_) {
        if (popup) {
            // The popups have no parent and must be deleted here. Cutting the connections first
            // keeps popupClosed from changing the list during the loop.
            popup->disconnect(this);
            delete popup.data();
        }
    }
}

bool TCvFuMsgHint::Popup() {
    const auto [geometry, workArea] = screenAreas_();
    const int edge = TaskbarEdgeOfScreen(geometry, workArea);
    // lastEdge_ starts at -2, a value no edge has, so the first call also begins a fresh stack.
    if (edge != lastEdge_) {
        lastEdge_ = edge;
        shown_ = 0;
    }
    // The offset counts from the work area's edge, so the room is the area's height; its bottom
    // coordinate is the same only for an area that starts at y = 0.
    if (shown_ == 0)
        offset_ = 0;
    else if (offset_ + kHeight + PopupStartY > workArea.height())
        return false;
    ++shown_;
    const QPoint at =
        MsgHintPosition(edge, workArea, QSize(kWidth, kHeight), offset_, PopupStartX, PopupStartY);
    // Each popup takes 121 + 2 = 123 pixels. In an area 1040 high the eighth still fits (861 + 123
    // = 984), the ninth does not (984 + 123 = 1107).
    offset_ += kHeight + kGap;
    auto* popup = new TfrmCvMsgHint(Title, Text, TimeOut, edge, QRect(at, QSize(kWidth, kHeight)));
    popups_.append(popup);
    connect(popup, &TfrmCvMsgHint::clicked, this, [this](TfrmCvMsgHint* p) {
        // Listeners are told before the close, while the popup is still open.
        emit clicked(p);
        p->close();
    });
    connect(popup, &TfrmCvMsgHint::closed, this, &TCvFuMsgHint::popupClosed);
    popup->show();
    StartFlash();
    return true;
}

void TCvFuMsgHint::popupClosed(TfrmCvMsgHint* popup) {
    // Popups opened before an edge change still report their closing after the count was reset, so
    // it is held at 0.
    shown_ = std::max(0, shown_ - 1);
    popups_.removeAll(popup);
}

void TCvFuMsgHint::StartFlash() {
    flashTimer_->start();
}

void TCvFuMsgHint::StopFlash() {
    flashTimer_->stop();
    // The timer may stop in the hidden half of a blink; the image must not stay hidden.
    if (FlashImg)
        FlashImg->setVisible(true);
}

void TCvFuMsgHint::FlashTimer() {
    if (FlashImg)
        FlashImg->setVisible(!FlashImg->isVisible());
}

bool TCvFuMsgHint::isFlashing() const {
    return flashTimer_->isActive();
}

QList<TfrmCvMsgHint*> TCvFuMsgHint::popups() const {
    QList<TfrmCvMsgHint*> list;
    for (const auto& p : popups_) {
        if (p)
            list.append(p.data());
    }
    return list;
}
