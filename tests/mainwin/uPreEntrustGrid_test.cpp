/*
 * Checks two texts shown to the user: the list of parked orders read from the account's store
 * file, and the remark of a fund flow row in the English interface. The first test writes orders
 * through the store and loads them into the grid, where codes become names. The second calls the
 * remark translation directly and then through a filled grid.
 */
#include "comm/AnswerBuilder.h"
#include "foundation/TranslationFixture.h"
#include "foundation/uPreEntrust.h"
#include "mainwin/uPreEntrustGrid.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The store keeps only the day its file was written on: the real date.
const QDate kToday = QDate::currentDate();

TEST(PreEntrustGrid, UnsentOrdersWithTheirNamesAndAPlaceholderWithoutBox) {
    QTemporaryDir account;
    TGridModel grid("AdvGridPreEntrust");
    ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
    TPreEntrustGrid::LoadPreEntrust(grid, account.path(), [] { return kToday; });
    // The header plus one placeholder row. The count is also 2 with one real order, so the check
    // box is what tells them apart.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_FALSE(grid.HasCheckBox(0, 1));

    const TPreEntrustStore store([] { return kToday; });
    const QString file = account.filePath("PreEntrust.xml");
    TPreEntrustOrder o{"SR501", "1", "6", "5880", "2", "0", "", "", "0001"};
    // An added order's number is returned; an empty one means it was not stored.
    ASSERT_FALSE(store.AddPreEntrust(file, o, "09:30:01").isEmpty());
    o.ContractCode = "CF501";
    const QString sent = store.AddPreEntrust(file, o, "09:31:00");
    ASSERT_TRUE(store.SetPreEntrustStatus(file, sent, 1));
    // Loading again replaces the rows, so the placeholder is gone.
    TPreEntrustGrid::LoadPreEntrust(grid, account.path(), [] { return kToday; });
    ASSERT_EQ(grid.RowCount(), 2); // the sent one is not listed
    EXPECT_TRUE(grid.HasCheckBox(0, 1));
    EXPECT_FALSE(grid.CheckState(0, 1));
    EXPECT_EQ(grid.CellByName("ContractCode", 1), "SR501");
    EXPECT_EQ(grid.CellByName("EntrustKP", 1), "平今+平仓");
    EXPECT_EQ(grid.CellByName("Hedge", 1), "投机");
    EXPECT_EQ(grid.CellByName("Status", 1), "未发送");
}

TEST(FundFlowRemark, EnglishInterfaceRewritesTheTradeWords) {
    TranslationFolder english(kEnglishLType);
    ASSERT_TRUE(english.load());
    // Spaces around the words are ignored, and a comma closes the translated text.
    EXPECT_EQ(TRCCommnGrid::EnglishRemark(" 开仓卖出 ", "入金"), "Open Sell,");
    TRCCommnGrid logic([] { return QStringList(); });
    TGridModel flow("AdvGridQueryCurrent");
    TRCCommnGrid::SetUpGrid(flow);
    AnswerBuilder a(404);
    a.with("business_name", "平仓").with("remark", "平仓");
    auto u = a.open();
    logic.FillGrid(flow, *u, GridFill::Current, {});
    EXPECT_EQ(flow.CellByName("Summary", 1), "Close,");
    EXPECT_EQ(flow.CellByName("EventName", 1), "平仓"); // a message word: no message translation for it
}

} // namespace
