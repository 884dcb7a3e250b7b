/*
 * Checks how daily log files are named, how records are appended to them, and when a full file is
 * moved aside under a time-stamped name. The tests work on real files: they prepare one of a known
 * size, append a record with a fixed clock, then read back the live and the rotated file. The
 * threshold is passed in on each call, so most cases use 1000 bytes and one uses the full 10 MiB.
 */
#include "comm/LogFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using log_files::AppendResult;

// 21:05:09.042 on 17 December 2026. Rotated names end in 20261217_210509, so the milliseconds do
// not show in them.
const QDateTime kNow(QDate(2026, 12, 17), QTime(21, 5, 9, 42));

class LogFilesTest : public ::testing::Test {
protected:
    // A fresh directory for each test, removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString path() const { return dir.filePath("MyEntrust20261217.log"); }
    static QByteArray read(const QString& p) {
        QFile f(p);
        // The marker text keeps a missing file apart from an empty one, which reads as no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        // ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper,
        // not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST(LogFilesNames, PathsAndTimeTexts) {
    const QDate d(2026, 1, 5);
    EXPECT_EQ(log_files::AppLogPath("/opt/qm", d), "/opt/qm/Log/App20260105.log");
    EXPECT_EQ(log_files::EntrustLogPath("/opt/qm/8001", d), "/opt/qm/8001/Log/MyEntrust20260105.log");
    EXPECT_EQ(log_files::MsgLogPath("/opt/qm/8001", d), "/opt/qm/8001/Log/MyMsg20260105.log");
    EXPECT_EQ(log_files::TimeText(QTime(7, 3, 9, 5)), "07:03:09 005");
    EXPECT_EQ(log_files::QueueTimeText(QTime(23, 59, 59, 999)), "23:59:59 999 ->");
    EXPECT_EQ(log_files::AppLogRecord(QTime(7, 3, 9, 5), "x"), "07:03:09 005->x");
}

TEST_F(LogFilesTest, RecordsAreSeparatedByCrLfWithoutATrailingSeparator) {
    EXPECT_EQ(log_files::AppendRecord(path(), "one", 1000, kNow), AppendResult::Written);
    EXPECT_EQ(read(path()), "one") << "the first record has no leading CR LF";
    EXPECT_EQ(log_files::AppendRecord(path(), "two", 1000, kNow), AppendResult::Written);
    // An empty record still gets its separator, which is why the file then ends in CR LF.
    EXPECT_EQ(log_files::AppendRecord(path(), "", 1000, kNow), AppendResult::Written);
    EXPECT_EQ(read(path()), "one\r\ntwo\r\n");
}

// Sizes around the threshold: only the size before plus the record counts, not the separator.
TEST_F(LogFilesTest, RotatesWhenSizeBeforePlusRecordExceedsTheThreshold) {
    struct Case {
        int before, record;
        bool rotates;
    };
    // The limit itself is still allowed: 940 + 60 = 1000 stays, though the separator makes the
    // file 1002 bytes, while 940 + 61 = 1001 rotates.
    const Case cases[] = {
        {940, 60, false}, {940, 61, true}, {940, 100, true}, {0, 1001, true}, {0, 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1+%2").arg(c.before).arg(c.record).toStdString());
        QTemporaryDir d;
        const QString p = d.filePath("App20261217.log");
        // With a size of 0 the file is not created at all, so those cases also cover a first
        // record that is over the limit by itself.
        if (c.before)
            write(p, QByteArray(c.before, 'a'));
        const auto r = log_files::AppendRecord(p, QByteArray(c.record, 'b'), 1000, kNow);
        // The stamp goes between the old base name and the extension: App20261217 followed by
        // 20261217_210509.
        const QString rotated = d.filePath("App2026121720261217_210509.log");
        const qsizetype total = c.before + (c.before ? 2 : 0) + c.record;
        if (c.rotates) {
            EXPECT_EQ(r, AppendResult::WrittenAndRotated);
            EXPECT_FALSE(QFile::exists(p));
            EXPECT_EQ(read(rotated).size(), total);
        } else {
            EXPECT_EQ(r, AppendResult::Written);
            EXPECT_EQ(read(p).size(), total);
        }
    }
}

TEST_F(LogFilesTest, ProductionThresholdIsTenMiB) {
    // 60 bytes short of 10 MiB, then a 100-byte record: written after CR LF, then rotated.
    write(path(), QByteArray(10485760 - 60, 'a'));
    EXPECT_EQ(log_files::AppendRecord(path(), QByteArray(100, 'b'), 10485760, kNow),
              AppendResult::WrittenAndRotated);
    const QByteArray rotated = read(dir.filePath("MyEntrust2026121720261217_210509.log"));
    EXPECT_EQ(rotated.size(), 10485760 - 60 + 2 + 100);
    // The separator starts exactly where the old content ended, and the record follows it.
    EXPECT_EQ(rotated.mid(10485760 - 60, 3), "\r\nb");
}

TEST_F(LogFilesTest, RotationNeverOverwritesAnEarlierRotatedFile) {
    const QString stamped = dir.filePath("MyEntrust2026121720261217_210509.log");
    write(stamped, "earlier");
    write(dir.filePath("MyEntrust2026121720261217_210509_1.log"), "earlier too");
    // Both rounds rotate within the same second. The plain name and _1 are taken, so the first
    // round gets _2 and the second _3. The live file is written anew each time because rotation
    // moved it away.
    for (const char* record : {"first", "second"}) {
        write(path(), QByteArray(1000, 'x'));
        EXPECT_EQ(log_files::AppendRecord(path(), record, 1000, kNow), AppendResult::WrittenAndRotated);
    }
    EXPECT_EQ(read(stamped), "earlier");
    EXPECT_EQ(read(dir.filePath("MyEntrust2026121720261217_210509_1.log")), "earlier too");
    EXPECT_TRUE(read(dir.filePath("MyEntrust2026121720261217_210509_2.log")).endsWith("\r\nfirst"));
    EXPECT_TRUE(read(dir.filePath("MyEntrust2026121720261217_210509_3.log")).endsWith("\r\nsecond"));
}

TEST_F(LogFilesTest, AFileThatCannotBeOpenedLosesThatRecordOnly) {
    // Missing parent directories are not created, so the open fails.
    EXPECT_EQ(log_files::AppendRecord(dir.filePath("no/such/dir/App.log"), "x", 1000, kNow),
              AppendResult::Failed);
    EXPECT_EQ(log_files::AppendRecord(path(), "y", 1000, kNow), AppendResult::Written);
    EXPECT_EQ(read(path()), "y");
}

} // namespace
