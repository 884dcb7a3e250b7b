/*
 * Runs scripted snapshot answers through run() and compares what reaches the quote queue, the
 * module and the condition plugin. Each case sets the routing flags it needs first, then builds an
 * answer in which row() separates the records. The recordings in queued and w are compared byte
 * for byte, because the rows carry raw binary data.
 */
#include "TradeAnswerFakes.h"

namespace {

QByteArray bytesOf(char fill, int n) {
    return QByteArray(n, fill);
}

TEST_F(TradeAnswerTest, CombinationSnapshotQueuesOneRecordPerRowInOrder) {
    routing.ConditionPluginActive = true;
    // With the module loaded, the empty moduleQuotes below is due to function number 620201 and
    // not to an absent module.
    routing.ModuleLoaded = true;
    ASSERT_TRUE(run(answer(620201)
                        .version2()
                        .raw("futu_hq_raw", bytesOf('a', 128))
                        .row()
                        .raw("futu_hq_raw", bytesOf('b', 128))
                        .row()
                        .raw("futu_hq_raw", bytesOf('c', 128))));
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].first, bytesOf('a', 128));
    EXPECT_EQ(queued[1].first, bytesOf('b', 128));
    EXPECT_EQ(queued[2].first, bytesOf('c', 128));
    EXPECT_EQ(queued[0].second, TQueueKind::ArbiQuote);
    EXPECT_TRUE(w.moduleQuotes.isEmpty()); // combinations do not go to the module here
    ASSERT_EQ(w.conditionQuotes.size(), 3);
    EXPECT_EQ(w.conditionQuotes[2], "1:" + bytesOf('c', 128));
}

TEST_F(TradeAnswerTest, SnapshotRowsAreCutOrZeroFilledNeverFilledFromThePreviousRow) {
    routing.ModuleLoaded = true;
    // The queued record is 308 bytes: 400 bytes lose their last 92, and 100 bytes gain 208 zeros.
    ASSERT_TRUE(run(answer(620200)
                        .version2()
                        .raw("futu_hq_raw", bytesOf('x', 400))
                        .row()
                        .raw("futu_hq_raw", bytesOf('y', 100))
                        .row()
                        .with("other", "1")));
    ASSERT_EQ(queued.size(), 2u); // the row without raw data queues nothing
    EXPECT_EQ(queued[0].first, bytesOf('x', 308));
    // A buffer reused from the first row would leave 'x' in this tail.
    EXPECT_EQ(queued[1].first, bytesOf('y', 100) + QByteArray(208, '\0'));
    EXPECT_EQ(queued[1].second, TQueueKind::Quote);
    ASSERT_EQ(w.moduleQuotes.size(), 2);
    EXPECT_EQ(w.moduleQuotes[1], queued[1].first);
    EXPECT_TRUE(w.conditionQuotes.isEmpty());
}

TEST_F(TradeAnswerTest, FailedSnapshotIsIgnored) {
    ASSERT_TRUE(run(answer(620200).version2().raw("futu_hq_raw", bytesOf('x', 308)).status(1)));
    EXPECT_TRUE(queued.empty());
    EXPECT_TRUE(w.calls.isEmpty());
}

TEST_F(TradeAnswerTest, NumbersOutsideTheCatalogueChangeNothing) {
    // False means the number was not taken at all; the failed snapshot above still returns true.
    for (int fn : {1017, 1058, 719001, 4242}) {
        EXPECT_FALSE(run(answer(fn).with("x", "1")));
    }
    EXPECT_TRUE(w.calls.isEmpty());
}

} // namespace
