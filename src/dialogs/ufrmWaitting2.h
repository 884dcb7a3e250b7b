#pragma once
// The progress of building the trading interface after login: five stages take the bar from
// 1 % to 96 %. Made once by the main window, shown without a modal loop at the start of the
// build, told each stage by WM_LOGIN_STEP (0x720) with the stage number 0 to 4 as wParam, and
// only closed: a later showing goes on from where it stopped, the bar ending at 100.

#include "comm/CommClock.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

class TfrmWaitting2 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStageCount = 5;

    explicit TfrmWaitting2(QWidget* parent = nullptr, CommClock clock = {});

    // The stage text of wParam 0 to 4; empty for any other number.
    static QString StageText(int stage);

    // One progress step: the line is kept in the log memo and the bar moves 19 points on.
    void AddProgressLine(const QString& text);
    int Progress() const { return progress_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CommClock clock_;
    int progress_ = 1;
    QLabel* lblWait_;
    QProgressBar* pbProgress_;
    QLabel* lblProgress_;
    QPlainTextEdit* mmoLog_;
};
