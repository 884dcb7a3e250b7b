/*
 * Checks the watch list files: adding a contract without duplicates, and loading the contract and
 * combination lists into the price grids. The tests write GBK bytes to the path the lists object
 * reports, then compare either the resulting bytes or the cells of grid models attached to the
 * grid logic.
 */
#include "mainwin/WatchLists.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, so the calling test carries on after it.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(WatchLists, AddToWatchListComparesTheCodeFieldExactly) {
    QTemporaryDir dir;
    TWatchLists lists(dir.path());
    const QString path = lists.FilePath(TWatchLists::kContracts);
    writeAll(path, gbk::encode(QStringLiteral("ma2409|甲醇2409|F1\r\nSR409x|other|F1\r\n")));
    // "a2409" is inside "ma2409" and "SR409" inside "SR409x": both are different contracts.
    ASSERT_TRUE(lists.AddContract(QStringLiteral("a2409"), QStringLiteral("豆一2409"), QStringLiteral("F2")));
    ASSERT_TRUE(lists.AddContract(QStringLiteral("SR409"), QStringLiteral("白糖409"), QStringLiteral("F1")));
    // The code is already listed, so nothing is appended and the stored name is not replaced by
    // "again".
    ASSERT_TRUE(lists.AddContract(QStringLiteral("ma2409"), QStringLiteral("again"), QStringLiteral("F1")));
    EXPECT_EQ(gbk::decode(readAll(path)),
              QStringLiteral("ma2409|甲醇2409|F1\r\nSR409x|other|F1\r\na2409|豆一2409|F2\r\nSR409|白糖409|F1\r\n"));
}

TEST(WatchLists, LoadsBothPagesAndAMissingFileGivesOneEmptyRow) {
    QTemporaryDir dir;
    TWatchLists lists(dir.path());
    TRCPriceGrid logic(nullptr, [] { return 0u; });
    TGridModel select(QStringLiteral("AdvGridPrice_Select"));
    TGridModel arbi(QStringLiteral("AdvGridPrice_Arbit"));
    // A grid must be attached under its page number before loading; contracts use page 0 and
    // combinations page 5.
    logic.SetGrid(0, &select);
    logic.SetGrid(5, &arbi);
    lists.Load(TWatchLists::kContracts, logic, select);
    // Two rows are the header and one blank row, which keeps the grid usable when the file is
    // missing.
    EXPECT_EQ(select.RowCount(), 2);
    EXPECT_EQ(select.CellByName("Code", 1), "");

    // Deliberately untidy input: a blank after the code, bare line feeds and no final line end.
    // The code must still load as "cu2409".
    writeAll(lists.FilePath(TWatchLists::kContracts), gbk::encode(QStringLiteral("cu2409 |铜2409|F3\nIF2409|沪深300|F4")));
    // A combination has just two fields. Its code is split after the blank and at the ampersand
    // into the two legs, while the Code cell keeps the whole text.
    writeAll(lists.FilePath(TWatchLists::kCombinations), "SPD SR409&SR501|F1\r\n");
    lists.Load(TWatchLists::kContracts, logic, select);
    lists.Load(TWatchLists::kCombinations, logic, arbi);
    EXPECT_EQ(logic.PageCodes(0), QStringList({"cu2409", "IF2409"}));
    EXPECT_EQ(select.CellByName("CodeName", 1), QStringLiteral("铜2409"));
    // No quote has arrived for this row, so the price shows a dash.
    EXPECT_EQ(select.CellByName("CurrentPrice", 2), "-");
    EXPECT_EQ(arbi.CellByName("FirstCode", 1), "SR409");
    EXPECT_EQ(arbi.CellByName("SecondCode", 1), "SR501");
    EXPECT_EQ(arbi.CellByName("Code", 1), "SPD SR409&SR501");
    EXPECT_EQ(arbi.CellByName("ExchType", 1), "F1");
}

} // namespace
