/*
 * Exercises the worker threads that queue records from producers and hand them in batches to the
 * GUI interface, first one at a time and then together under TRCThreadManager. The test's own
 * thread plays the GUI thread: hand-overs run only while pumpUntil or pumpFor runs its loop, and
 * several tests hold that back on purpose to create a busy GUI. RecordingHandover collects what
 * arrives, and a fixed clock makes time stamps and log names predictable. The log tests write into
 * a temporary folder and stop the threads before reading, because stopping flushes the queue.
 */
#include "CommTestSupport.h"
#include "comm/GuiDispatcher.h"
#include "comm/uCommThread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// The source of the expected stamps and names below: 09:30:05 with 7 ms prints as "09:30:05 007",
// and the date gives the "20261217" in log names.
const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 30, 5, 7));

// A missing file reads as empty, so a test that a file was not created has to use QFile::exists
// instead.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Leaves one visible "S(...)" per call, so a log shows what was scrambled and in how many pieces:
// "abc" becomes "S(616263)".
QByteArray testScramble(const QByteArray& clear) {
    return "S(" + clear.toHex() + ")";
}

// The threads under test are locals of the test bodies, so they are destroyed before the clock,
// dispatcher and recorder they were given.
class HandOverThreadTest : public ::testing::Test {
protected:
    FixedClock clock{kNow};
    GuiDispatcher dispatcher;
    RecordingHandover gui;
};

TEST_F(HandOverThreadTest, ItemsPutBeforeTheStartAreHandledInPutOrder) {
    TMarketPriceProessThread market(dispatcher, gui, clock.fn());
    ASSERT_TRUE(market.PutTyped(QByteArray("IF2701"), TQueueKind::Quote));
    ASSERT_TRUE(market.PutTyped(QByteArray("SP a&b"), TQueueKind::ArbiQuote));
    ASSERT_TRUE(market.PutTyped(QByteArray("cu2702"), TQueueKind::Quote));
    // Three waiting items take at least four nodes, because the ring keeps one spare; the burst
    // test below shows the same with 100 items in 101 nodes.
    EXPECT_GE(market.NodeCount(), 4);
    market.Start();
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 3; }));
    EXPECT_EQ(gui.events[0].kind, HandOverEvent::Quote);
    EXPECT_TRUE(gui.events[0].bytes.startsWith("IF2701"));
    EXPECT_EQ(gui.events[1].kind, HandOverEvent::ArbiQuote);
    EXPECT_TRUE(gui.events[1].bytes.startsWith("SP a&b"));
    EXPECT_TRUE(gui.events[2].bytes.startsWith("cu2702"));
    EXPECT_FALSE(gui.offGuiThread);
}

// Each record kind is queued at its record's full size: a long value is cut, a short one
// zero-filled, even in a node that held a longer record before.
TEST_F(HandOverThreadTest, RecordsAreQueuedAsZeroFilledFullSizeCopies) {
    TMarketPriceProessThread market(dispatcher, gui, clock.fn());
    TRealBackProcessThread returns(dispatcher, gui, clock.fn());
    market.Start();
    returns.Start();
    struct Case {
        TQueueKind kind;
        qsizetype size;
    };
    // The sizes are literals, so a change to a record's layout fails here.
    const Case cases[] = {{TQueueKind::Quote, 308},
                          {TQueueKind::ArbiQuote, 128},
                          {TQueueKind::EntrustReturn, 248},
                          {TQueueKind::BusinessReturn, 248},
                          {TQueueKind::ConditionRecord, 1036}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const bool isQuote = c.kind == TQueueKind::Quote || c.kind == TQueueKind::ArbiQuote;
        // Each thread takes only its own kinds, so the kind decides which one gets the record. The
        // two refusals at the end of the test check the crossed combinations.
        auto put = [&](const QByteArray& bytes) {
            return isQuote ? market.PutTyped(bytes, c.kind) : returns.PutReturn(bytes, c.kind);
        };
        // Several rounds so that every node of the ring is refilled with a shorter value.
        const QByteArray longValue(c.size + 92, '\xAA');
        // For a Quote the long value is 308 + 92 = 400 bytes and arrives cut to 308. The second
        // arrives as 10 bytes of 0xBB and 298 zeros, and the empty one as 308 zeros. Any 0xAA left
        // over in a reused node would show in the last two.
        for (int round = 0; round < 3; ++round) {
            gui.events.clear();
            ASSERT_TRUE(put(longValue));
            ASSERT_TRUE(put(QByteArray(10, '\xBB')));
            ASSERT_TRUE(put(QByteArray()));
            ASSERT_TRUE(pumpUntil([&] { return gui.count() == 3; }));
            EXPECT_EQ(gui.events[0].bytes, longValue.left(c.size));
            EXPECT_EQ(gui.events[1].bytes, QByteArray(10, '\xBB') + QByteArray(c.size - 10, '\0'));
            EXPECT_EQ(gui.events[2].bytes, QByteArray(c.size, '\0'));
        }
    }
    EXPECT_FALSE(market.PutTyped("x", TQueueKind::EntrustReturn));
    EXPECT_FALSE(returns.PutReturn("x", TQueueKind::Quote));
}

TEST_F(HandOverThreadTest, ABurstGrowsTheRingOnceAndThenReusesIt) {
    TMarketPriceProessThread market(dispatcher, gui, clock.fn());
    // The thread has not started, so no node is freed during the burst and the count that follows
    // is exact.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(market.PutTyped(QByteArray::number(i), TQueueKind::Quote));
    EXPECT_EQ(market.NodeCount(), 101);
    market.Start();
    // The last hand-over returns before the thread frees its node: wait for both.
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 100 && market.IsEmpty(); }));
    // The ring is empty again and has room for 100 items, so this burst fits even if the thread
    // frees nothing meanwhile.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(market.PutTyped(QByteArray::number(i), TQueueKind::Quote));
    EXPECT_EQ(market.NodeCount(), 101);
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 200; }));
    EXPECT_TRUE(gui.events[199].bytes.startsWith("99"));
}

// Stopping one hand-over thread from the GUI thread while it waits for the GUI thread
// returns at once, even with the dispatcher still open for the others; its item is dropped.
TEST_F(HandOverThreadTest, StoppingAThreadReleasesItsWaitingHandOver) {
    // Held by pointer so that the thread object can be destroyed in mid-test while the dispatcher
    // lives on.
    auto answers = std::make_unique<TTradeAnswerThreadProc>(dispatcher, gui, clock.fn());
    answers->Start();
    ASSERT_TRUE(answers->PutAnswer("a", 0, 1503));
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // it now waits on the GUI
    // The GUI loop is not running here, so a Stop() that waited for the hand-over to be carried
    // out would hang.
    answers->Stop();
    answers.reset();
    // Runs whatever is still queued at the dispatcher after the thread object is gone; none of it
    // may reach the consumer.
    pumpFor(20);
    EXPECT_EQ(gui.count(), 0u);
    EXPECT_TRUE(dispatcher.Post([&] { gui.HandOverStatusMessage(1, "still open"); }));
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 1; }));
}

// A GUI thread that is busy never holds up the bus: puts go on, the queue keeps at most one
// batch at the dispatcher, and what waited meanwhile goes over in the next single batch.
TEST_F(HandOverThreadTest, ABusyGuiMakesBatchesLargerNotTheDispatcherQueueLonger) {
    TMarketPriceProessThread market(dispatcher, gui, clock.fn());
    market.Start();
    ASSERT_TRUE(market.PutTyped(QByteArray("first"), TQueueKind::Quote));
    // Waits for the first batch to be posted. Sleeping does not deliver it, so it stays in flight
    // while the next 500 records are put.
    for (int waited = 0; market.BatchCount() == 0 && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // without running the GUI loop
    ASSERT_EQ(market.BatchCount(), 1u);
    // The GUI thread does not run its loop here.
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(market.PutTyped(QByteArray::number(i), TQueueKind::Quote));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(market.BatchCount(), 1u);
    EXPECT_EQ(dispatcher.PendingCalls(), 1);
    // One record in the undelivered batch plus 500 still waiting.
    EXPECT_EQ(market.Backlog(), 501) << "the batch in flight still holds its node";
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 501 && market.Backlog() == 0; }));
    EXPECT_EQ(gui.batchSizes, (std::vector<size_t>{1, 500}));
    EXPECT_EQ(gui.openBatches, 0);
    // Event 0 is "first", hence the offset of one. The added zero byte makes the comparison exact:
    // without it "1" would also match a record holding "10".
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(gui.events[size_t(i) + 1].bytes.startsWith(QByteArray::number(i) + '\0')) << i;
}

// The window closing inside a record of a batch (a message box's loop): the rest of the
// batch is not delivered, and the batch is still closed for the consumer.
TEST_F(HandOverThreadTest, StoppingInsideABatchDropsItsRestButClosesIt) {
    TTradeAnswerThreadProc answers(dispatcher, gui, clock.fn());
    // Queued before the start so that all three records are ready for a single batch.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(answers.PutAnswer(QByteArray::number(i), 0, 1503));
    // Set before Start() so that the first record already meets it. The stop then runs on the GUI
    // thread, in the middle of the delivery the answer thread is waiting for.
    gui.onEvent = [&](const HandOverEvent&) { answers.Stop(); };
    answers.Start();
    ASSERT_TRUE(pumpUntil([&] { return gui.begun == 1 && gui.openBatches == 0; }));
    pumpFor(20);
    EXPECT_EQ(gui.count(), 1u);
    // The size recorded is the one record delivered, not the three that were queued.
    EXPECT_EQ(gui.batchSizes, (std::vector<size_t>{1}));
}

TEST_F(HandOverThreadTest, ReturnsAndAnswersCarryTheirFieldsAndQueueTime) {
    TRealBackProcessThread returns(dispatcher, gui, clock.fn());
    TTradeAnswerThreadProc answers(dispatcher, gui, clock.fn());
    returns.Start();
    answers.Start();
    ASSERT_TRUE(returns.PutReturn("order", TQueueKind::EntrustReturn));
    // The two threads have no common order. Waiting after each put fixes the positions in
    // gui.events, and here it also keeps the first record from being stamped with the later time.
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 1; }));
    clock.set(kNow.addMSecs(993)); // 09:30:06 000
    ASSERT_TRUE(returns.PutReturn("deal", TQueueKind::BusinessReturn));
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 2; }));
    // After the body come the status, the function number and the marker, in the order the checks
    // below read them back.
    ASSERT_TRUE(answers.PutAnswer(QByteArray("\x21\x00body", 6), -3, 1004, -999988));
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 3; }));

    EXPECT_EQ(gui.events[0].kind, HandOverEvent::EntrustReturn);
    EXPECT_EQ(gui.events[0].time, "09:30:05 007 ->");
    EXPECT_EQ(gui.events[1].kind, HandOverEvent::BusinessReturn);
    EXPECT_EQ(gui.events[1].time, "09:30:06 000 ->");
    const HandOverEvent& a = gui.events[2];
    EXPECT_EQ(a.kind, HandOverEvent::Answer);
    EXPECT_EQ(a.funcNo, 1004);
    EXPECT_EQ(a.status, -3);
    EXPECT_EQ(a.marker, -999988);
    EXPECT_EQ(a.time, "09:30:06 000 ->");
    EXPECT_EQ(a.bytes, QByteArray("\x21\x00body", 6)) << "answers keep their exact length";
}

TEST_F(HandOverThreadTest, ConcurrentProducersKeepEachProducersOrder) {
    TTradeAnswerThreadProc answers(dispatcher, gui, clock.fn());
    answers.Start();
    constexpr int kProducers = 4, kEach = 300;
    std::vector<std::thread> producers;
    // Refusals are counted and checked after the joins, since a fatal assertion in a producer
    // would only leave its lambda and not end the test.
    std::atomic<int> refused{0};
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            // The producer's number travels as the function number and its running index as the
            // status, so each event tells who sent it and in which position.
            for (int i = 0; i < kEach; ++i)
                if (!answers.PutAnswer(QByteArray::number(i), i, p))
                    ++refused;
        });
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == size_t(kProducers * kEach); }, 20000));
    for (auto& t : producers)
        t.join();
    EXPECT_EQ(refused, 0);
    // Producers may interleave freely, but each one's indices must come as 0, 1, 2 up to 299. A
    // missing map entry starts at 0, which is the first index expected.
    std::map<int, int> next;
    for (const HandOverEvent& e : gui.events) {
        ASSERT_EQ(e.status, next[e.funcNo]) << "producer " << e.funcNo;
        ASSERT_EQ(e.bytes, QByteArray::number(e.status));
        ++next[e.funcNo];
    }
    EXPECT_FALSE(gui.offGuiThread);
}

TEST_F(HandOverThreadTest, RequestThreadsRunTheirHandlerPerRequest) {
    TReConnectTradeServerProessThread reconnect(clock.fn());
    std::mutex m;
    QStringList seen;
    // This thread is given no dispatcher, so its handler is not brought over to the GUI thread.
    // That is why the handler and the test both lock m around seen.
    reconnect.SetHandler([&](const QString& r) {
        std::lock_guard lock(m);
        seen << r;
    });
    reconnect.Start();
    ASSERT_TRUE(reconnect.PutReconnect("Trade"));
    ASSERT_TRUE(reconnect.PutReconnect("NewTrade"));
    ASSERT_TRUE(pumpUntil([&] {
        std::lock_guard lock(m);
        return seen.size() == 2;
    }));
    std::lock_guard lock(m);
    EXPECT_EQ(seen, (QStringList{"Trade", "NewTrade"}));
}

// Tests both edges and their outer neighbours, 0x20 and 0x30. 0xA1 is 0x21 with the top bit set,
// so a check that dropped that bit or went wrong on a negative char would fail. An empty body has
// no first byte and is not version 2.
TEST(AnswerBodyVersionTest, FirstByteFrom0x21To0x2FIsVersion2) {
    EXPECT_FALSE(AnswerBodyIsVersion2(QByteArray()));
    EXPECT_FALSE(AnswerBodyIsVersion2(QByteArray("\x20", 1)));
    EXPECT_TRUE(AnswerBodyIsVersion2(QByteArray("\x21", 1)));
    EXPECT_TRUE(AnswerBodyIsVersion2(QByteArray("\x2F", 1)));
    EXPECT_FALSE(AnswerBodyIsVersion2(QByteArray("\x30", 1)));
    EXPECT_FALSE(AnswerBodyIsVersion2(QByteArray("\xA1", 1)));
}

// ------------------------------------------------------------ thread manager and shutdown

class ThreadManagerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FixedClock clock{kNow};
    GuiDispatcher dispatcher;
    RecordingHandover gui;
    // Must stay the last member: its initializer uses the ones above, and it is destroyed first,
    // while they still exist. The 1000 is the size in bytes past which a log rotates.
    TRCThreadManager manager{dispatcher, gui, testScramble, clock.fn(), 1000};
};

TEST_F(ThreadManagerTest, EachQueueReachesTheGuiInterfaceInOrder) {
    ASSERT_TRUE(manager.CreateThreads());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(manager.MarketThread()->PutTyped(QByteArray::number(i), TQueueKind::Quote));
        ASSERT_TRUE(manager.ReturnThread()->PutReturn(QByteArray::number(i), TQueueKind::EntrustReturn));
        ASSERT_TRUE(manager.AnswerThread()->PutAnswer(QByteArray::number(i), 0, 1504));
    }
    ASSERT_TRUE(manager.PostStatusMessage(0, QStringLiteral("切换服务器失败!")));
    // Five records from each of three queues plus one status message.
    ASSERT_TRUE(pumpUntil([&] { return gui.count() == 16; }));
    std::map<int, int> next;
    for (const HandOverEvent& e : gui.events) {
        if (e.kind == HandOverEvent::Status) {
            EXPECT_EQ(e.text, QStringLiteral("切换服务器失败!"));
            continue;
        }
        // The queues have their own threads, so order is checked within each kind and not between
        // kinds.
        EXPECT_TRUE(e.bytes.startsWith(QByteArray::number(next[e.kind]++))) << e.kind;
    }
    EXPECT_EQ(next[HandOverEvent::Quote], 5);
    EXPECT_EQ(next[HandOverEvent::EntrustReturn], 5);
    EXPECT_EQ(next[HandOverEvent::Answer], 5);
}

TEST_F(ThreadManagerTest, StopWhileAHandOverWaitsForTheGuiDoesNotDeadlock) {
    ASSERT_TRUE(manager.CreateThreads());
    ASSERT_TRUE(manager.MarketThread()->PutTyped("IF2701", TQueueKind::Quote));
    ASSERT_TRUE(manager.AnswerThread()->PutAnswer("a", 0, 1503));
    // The GUI thread does not run its loop: both threads now wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // A node is freed only after its hand-over returns, so a queue that is not empty fits a thread
    // still waiting on the GUI.
    EXPECT_FALSE(manager.MarketThread()->IsEmpty());
    manager.StopThreads();
    pumpFor(20);
    EXPECT_EQ(gui.count(), 0u) << "hand-overs queued at the stop are dropped";
    // A bus callback that arrives late finds the queue refusing, not freed.
    EXPECT_FALSE(manager.MarketThread()->PutTyped("IF2701", TQueueKind::Quote));
    EXPECT_FALSE(manager.WriteLog(0, "late"));
}

// A hand-over that runs a nested event loop (a message box) while the window closes.
TEST_F(ThreadManagerTest, StopFromInsideAHandOverDoesNotDeadlock) {
    ASSERT_TRUE(manager.CreateThreads());
    bool stopped = false;
    gui.onEvent = [&](const HandOverEvent&) {
        // Runs on the GUI thread while the answer thread waits for this same callback, so a stop
        // that first waited for the hand-over to finish would never return.
        manager.StopThreads();
        stopped = true;
    };
    ASSERT_TRUE(manager.AnswerThread()->PutAnswer("a", 0, 1503));
    ASSERT_TRUE(pumpUntil([&] { return stopped; }));
    EXPECT_FALSE(manager.AnswerThread()->PutAnswer("b", 0, 1503));
}

TEST_F(ThreadManagerTest, WritesTheThreeLogsInTheirFormats) {
    ASSERT_TRUE(manager.CreateThreads());
    // The folders are created before the first record is written, since a log whose folder is
    // missing loses its record.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Log"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("acct/Log"));
    manager.SetAppLogFolder(dir.path());
    manager.SetAccountLogFolder(dir.filePath("acct"));
    // The number picks the log: 0 is the application log, 1 the order log and 2 the message log.
    // Any other number tried here, such as 3, is refused.
    ASSERT_TRUE(manager.WriteLog(0, QStringLiteral("程序启动")));
    ASSERT_TRUE(manager.WriteLog(0, QStringLiteral("second")));
    ASSERT_TRUE(manager.WriteLog(1, QStringLiteral("委托")));
    ASSERT_TRUE(manager.WriteLog(2, QStringLiteral("abc")));
    EXPECT_FALSE(manager.WriteLog(3, QStringLiteral("nothing")));
    clock.set(kNow.addDays(1)); // the names keep the date of naming
    ASSERT_TRUE(manager.WriteLog(0, QStringLiteral("程序退出")));
    // Stopping writes what was queued before it.
    manager.StopThreads();

    // The application log is clear GBK text. CR LF goes in front of each record but the first, so
    // the file does not end in one. The last record has the same time of day because the clock
    // moved by exactly one day.
    EXPECT_EQ(readFile(dir.filePath("Log/App20261217.log")),
              QByteArray("09:30:05 007->\xB3\xCC\xD0\xF2\xC6\xF4\xB6\xAF\r\n09:30:05 007->second\r\n"
                         "09:30:05 007->\xB3\xCC\xD0\xF2\xCD\xCB\xB3\xF6"));
    // An order record has no time stamp; its four GBK bytes are scrambled as they are, giving
    // "S(ceafcdd0)".
    EXPECT_EQ(readFile(dir.filePath("acct/Log/MyEntrust20261217.log")),
              "S(" + QByteArray("\xCE\xAF\xCD\xD0").toHex() + ")");
    // 消息接收时间： in GBK, then the time, CR LF, the text, CR LF; all scrambled.
    const QByteArray msgClear =
        QByteArray("\xCF\xFB\xCF\xA2\xBD\xD3\xCA\xD5\xCA\xB1\xBC\xE4\xA3\xBA") + "09:30:05 007\r\nabc\r\n";
    EXPECT_EQ(readFile(dir.filePath("acct/Log/MyMsg20261217.log")), "S(" + msgClear.toHex() + ")");
}

TEST_F(ThreadManagerTest, WithoutAScramblerTheOrderAndMessageLogsStayUnwritten) {
    // The empty braces stand for the scrambler. The account folder is still set up below, so a
    // missing folder cannot be the reason for the refusals.
    TRCThreadManager plain(dispatcher, gui, {}, clock.fn());
    ASSERT_TRUE(plain.CreateThreads());
    ASSERT_TRUE(QDir(dir.path()).mkpath("acct/Log"));
    plain.SetAccountLogFolder(dir.filePath("acct"));
    EXPECT_FALSE(plain.WriteLog(1, QStringLiteral("order")));
    EXPECT_FALSE(plain.WriteLog(2, QStringLiteral("msg")));
    plain.StopThreads();
    EXPECT_FALSE(QFile::exists(dir.filePath("acct/Log/MyEntrust20261217.log")));
}

TEST_F(ThreadManagerTest, AnUnwritableLogLosesThatRecordOnly) {
    ASSERT_TRUE(manager.CreateThreads());
    TLogThreadProc* log = manager.AppLogThread();
    // The folder "missing" is never created, so opening the file fails.
    log->SetLogFileName(dir.filePath("missing/App.log"));
    ASSERT_TRUE(log->PutLog("lost"));
    // The queue must drain before the name changes, or the first record could end up in the new
    // file.
    ASSERT_TRUE(pumpUntil([&] { return log->IsEmpty(); }));
    log->SetLogFileName(dir.filePath("App.log"));
    ASSERT_TRUE(log->PutLog("kept"));
    manager.StopThreads();
    EXPECT_EQ(readFile(dir.filePath("App.log")), "kept");
}

TEST_F(ThreadManagerTest, LogThreadRotatesPastTheThreshold) {
    ASSERT_TRUE(manager.CreateThreads()); // threshold 1000 bytes in this fixture
    TLogThreadProc* log = manager.AppLogThread();
    const QString path = dir.filePath("App20261217.log");
    log->SetLogFileName(path);
    // 940 bytes stay under the limit of 1000. The next record brings the file to 940 + 2 + 100 =
    // 1042 with its CR LF, and rotation follows that write, so the record stays whole in the old
    // file.
    ASSERT_TRUE(log->PutLog(QByteArray(940, 'a')));
    ASSERT_TRUE(log->PutLog(QByteArray(100, 'b'))); // 940 + 100 > 1000: written, then rotated
    ASSERT_TRUE(log->PutLog("next"));
    manager.StopThreads();
    // ".log" gives way to the date and time of the rotation, then ".log" again.
    EXPECT_EQ(readFile(dir.filePath("App2026121720261217_093005.log")).size(), 940 + 2 + 100);
    EXPECT_EQ(readFile(path), "next") << "the first record of a new file has no leading CR LF";
}

} // namespace
