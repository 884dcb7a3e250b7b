#pragma once
// The cool bar clbrMain at the top of the window: the menu toolbar on its first row and the
// quick toolbar in a band of its own, either on a second row or beside the menu on the first.
// The bar is exactly as high as the rows it shows (27 pixels each), so no toolbar is cut and
// no empty row is left. While a mouse button is held on the bar and the band is not locked,
// the band follows the pointer between the rows; a locked band stays on the first row.

#include <QWidget>

class QMainWindow;
class QToolBar;

class TCoolBar : public QWidget {
    Q_OBJECT
public:
    // Takes both toolbars out of the window's toolbar area and becomes the window's top bar.
    TCoolBar(QMainWindow& window, QToolBar& menuBar, QToolBar& quickBar);

    // mniShowToolBarClick: the band shows on the row it was left on.
    void ShowQuickToolbar(bool shown);
    // mniLockTBClick: locking puts the band on the first row and keeps it there.
    void LockQuickToolbar(bool locked);
    bool QuickToolbarLocked() const { return locked_; }
    // 1 beside the menu toolbar, 2 on the row below it.
    int QuickToolbarRow() const { return quickRow_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setQuickRow(int row);
    void relayout();

    QToolBar& menuBar_;
    QToolBar& quickBar_;
    QWidget* band_ = nullptr; // grip and quick toolbar
    bool quickShown_ = true;
    bool locked_ = false;
    bool buttonHeld_ = false;
    int quickRow_ = 2;
};
