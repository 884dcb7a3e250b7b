// The report lines and the system timer against the real log threads: what lands in the
// account's order and message logs.

#include "mainwin/StatusLine.h"
#include "mainwin/SystemTimerTasks.h"

#include "CommTestSupport.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/LogFiles.h"
#include "comm/uCommThread.h"
#include "foundation/uSDK.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The 42 milliseconds show that the message log pads them to three digits, as 042.
const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 30, 5, 42));

// Reads a log file back as clear text, one entry for each record.
QStringList records(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty list, so the comparison in the test fails
    // instead of the read.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Records are split before unscrambling. The line breaks inside a notice are still scrambled
    // at this point, so the notice stays one record.
    for (const QByteArray& record : f.readAll().split('\n')) {
        QByteArray scrambled = record;
        if (scrambled.endsWith('\r'))
            scrambled.chop(1);
        const std::optional<QByteArray> clear = TToolKit::UnscrambleBytes(scrambled);
        // A record that cannot be unscrambled becomes a visible marker, so a line written in clear
        // shows up in the comparison.
        out.append(clear ? gbk::decode(*clear) : QStringLiteral("<not scrambled>"));
    }
    return out;
}

TEST(LogLines, HintsGoToTheOrderLogBareAndNoticesToTheMessageLogWithTheirTime) {
    QTemporaryDir account;
    ASSERT_TRUE(QDir(account.path()).mkpath("Log"));
    FixedClock clock(kNow);
    GuiDispatcher dispatcher;
    RecordingHandover gui;
    TRCThreadManager threads(dispatcher, gui, [](const QByteArray& b) { return TToolKit::ScrambleBytes(b); },
                             clock.fn());
    ASSERT_TRUE(threads.CreateThreads());
    threads.SetAccountLogFolder(account.path());
    // The status line and the timer share this writer, and the kind each passes decides which log
    // gets the text.
    const auto writeLog = [&](int kind, const QString& text) { threads.WriteLog(kind, text); };

    QLabel returnMsg, hint;
    TStatusLine line(&returnMsg, &hint, writeLog, [] { return false; });
    line.ShowHintMsg(0, "『委托』返回成功！");
    line.ShowHintMsg(-1, "   "); // blank: not logged

    TNoticeList notices;
    TSystemTimerHooks hooks;
    hooks.WriteLog = writeLog;
    TSystemTimerTasks timer(clock.fn(), notices, hooks);
    // The leading 1 is not part of the logged text expected below.
    notices.Append("1交易所系统将于今晚维护");
    timer.Tick();
    threads.StopThreads(); // the log threads write what was queued

    EXPECT_EQ(records(log_files::EntrustLogPath(account.path(), kNow.date())),
              QStringList({"『委托』返回成功！"}));
    EXPECT_EQ(records(log_files::MsgLogPath(account.path(), kNow.date())),
              QStringList({"消息接收时间：09:30:05 042\r\n交易所系统将于今晚维护\r\n"}));
}

} // namespace
