#pragma once
// The two report lines at the bottom of the main window: the status line (results of server
// requests) and the order-hint line (results of orders, copied into the order log). Every
// report of the program reaches the user through ShowReturnMsg and ShowHintMsg.

#include <QString>
#include <functional>

class QLabel;

class TStatusLine {
public:
    // kind 0 application log, 1 order log, 2 message log (the thread manager's WriteLog).
    using LogWriter = std::function<void(int kind, const QString& text)>;
    // The ShowErrorMsg preference, read at each report: errors go to a message box.
    using ErrorBoxSwitch = std::function<bool()>;

    static constexpr int kHintClearTicks = 50; // system-timer ticks: 10 seconds

    // The labels are the window's pnlReturnMsg and pnlEntrustHint (not owned).
    TStatusLine(QLabel* returnMsg, QLabel* entrustHint, LogWriter writeLog, ErrorBoxSwitch showErrorMsg);

    // kind 0 error (red, or a box with ShowErrorMsg), 1 information (black); other kinds
    // keep the colour. "请求不能成功转发！" arrives untranslated and is translated here.
    void ShowReturnMsg(int kind, const QString& text);
    // kind -1 error (red, or a box with ShowErrorMsg), 0 information (green); a blank text is
    // ignored. Every shown or boxed hint goes to the order log and restarts the clear count.
    void ShowHintMsg(int kind, const QString& text);
    // One system-timer tick: the hint line is cleared 50 ticks after the last hint. True when
    // this tick cleared it.
    bool HintTick();
    int HintTicks() const { return hintTicks_; }

private:
    QLabel* returnMsg_;
    QLabel* entrustHint_;
    LogWriter writeLog_;
    ErrorBoxSwitch showErrorMsg_;
    int hintTicks_ = 0;
};
