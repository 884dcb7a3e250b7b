/*
 * Places the menu toolbar and the quick toolbar by hand inside one widget that the main window
 * shows as its menu widget. The positions, the band's visibility and the bar's height are all set
 * in relayout, which runs after construction, a resize, or a change of the shown state or the row.
 * The mouse handlers translate the pointer's height into row 1 or 2 and leave the rest to
 * setQuickRow.
 */
#include "CoolBar.h"

#include "mainwin/ViewSwitches.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>

namespace {

constexpr int kRowHeight = ViewSwitches::kOneRowCoolBar;
constexpr int kBandGap = 2;

// The band's grip: the place a trader takes the band by. It leaves every mouse event to the
// bar, which moves the band.
class TBandGrip : public QWidget {
public:
    explicit TBandGrip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("clbrMainGrip"));
        setFixedWidth(8);
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        // initFrom does not set this state; the style reads it to draw the handle for a horizontal
        // toolbar.
        option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
    }
};

void fitRow(QToolBar& bar) {
    bar.setFixedHeight(kRowHeight);
    bar.setContentsMargins(0, 0, 0, 0);
}

} // namespace

TCoolBar::TCoolBar(QMainWindow& window, QToolBar& menuBar, QToolBar& quickBar)
    : QWidget(&window), menuBar_(menuBar), quickBar_(quickBar) {
    setObjectName(QStringLiteral("clbrMain"));
    // removeToolBar hides the bar without deleting it, which is why both are given a new parent
    // and shown again below.
    window.removeToolBar(&menuBar_);
    window.removeToolBar(&quickBar_);

    menuBar_.setParent(this);
    fitRow(menuBar_);
    menuBar_.show();

    band_ = new QWidget(this);
    band_->setObjectName(QStringLiteral("clbrMainBand"));
    auto* layout = new QHBoxLayout(band_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TBandGrip(band_));
    quickBar_.setParent(band_);
    fitRow(quickBar_);
    layout->addWidget(&quickBar_);
    quickBar_.show();

    window.setMenuWidget(this);
    relayout();
}

void TCoolBar::ShowQuickToolbar(bool shown) {
    quickShown_ = shown;
    relayout();
}

void TCoolBar::LockQuickToolbar(bool locked) {
    locked_ = locked;
    quickBar_.setMovable(!locked);
    // The row changes even while the band is hidden, so it later appears on the first row.
    // Unlocking moves nothing; the band waits there for a drag.
    if (locked)
        setQuickRow(1);
}

void TCoolBar::setQuickRow(int row) {
    // A drag sends many moves within one row; they end here without a new layout.
    if (row == quickRow_)
        return;
    quickRow_ = row;
    relayout();
}

void TCoolBar::mousePressEvent(QMouseEvent* event) {
    buttonHeld_ = true;
    event->accept();
}

void TCoolBar::mouseMoveEvent(QMouseEvent* event) {
    // Nothing to move while the band is hidden.
    if (buttonHeld_ && !locked_ && quickShown_) {
        // Qt maps the position to the bar as an event climbs from the grip, so y counts from the
        // bar's top edge.
        const int height = ViewSwitches::CoolBarHeightForPointer(int(event->position().y()));
        setQuickRow(height == ViewSwitches::kTwoRowCoolBar ? 2 : 1);
    }
    event->accept();
}

void TCoolBar::mouseReleaseEvent(QMouseEvent* event) {
    buttonHeld_ = false;
    event->accept();
}

void TCoolBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TCoolBar::relayout() {
    // Takes the larger of minimum and hint, but no more than the bar. With a hint of 600 in a bar
    // of 800 the menu gets 600 and a band beside it starts at 602, with at most 198 left.
    const int menuWidth = qMin(qMax(menuBar_.minimumWidth(), menuBar_.sizeHint().width()), width());
    menuBar_.setGeometry(0, 0, menuWidth, kRowHeight);
    band_->setVisible(quickShown_);
    if (quickShown_) {
        const int left = quickRow_ == 1 ? menuWidth + kBandGap : 0;
        const int top = quickRow_ == 1 ? 0 : kRowHeight;
        // When the menu fills the whole bar, left lies past the right edge and the difference is
        // negative; the band then gets width 0.
        band_->setGeometry(left, top, qMax(0, qMin(band_->sizeHint().width(), width() - left)), kRowHeight);
    }
    const int rows = quickShown_ && quickRow_ == 2 ? 2 : 1;
    // This also runs inside resizeEvent; setting an unchanged fixed height does nothing, so the
    // two do not call each other endlessly.
    setFixedHeight(rows * kRowHeight);
}
