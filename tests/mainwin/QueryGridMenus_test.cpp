#include "mainwin/QueryGridMenus.h"

#include <gtest/gtest.h>

namespace {

TEST(QueryGridMenus, ItemsShownPerGrid) {
    using QueryGridMenus::ItemsOnEnter;
    QueryGridMenus::State s;
    EXPECT_EQ(ItemsOnEnter("AdvGridEntrust", s), QStringList({"NWithDraw", "mniNWithDrawChangePrice", "mniNWithDrawAll"}));
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryEntrust", s).last(), "mniNExportData");
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryBusin", s), QStringList{"mniNExportData"});
    EXPECT_TRUE(ItemsOnEnter("AdvGridQueryCurrent", s).isEmpty());
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryHold", s), QStringList({"mniNExportData", "mniNLockHold", "mniNQuickClose"}));
    s.ConditionPluginLoaded = true;
    s.ShowDropOpen = true;
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryHoldF", s),
              QStringList({"mniNExportData", "mniNLockHold", "mniNStopLoss", "mniNQuickClose", "mniNMarketReverse",
                           "mniNReverseOpen"}));
    s.ConditionServerOnly = true;
    EXPECT_FALSE(ItemsOnEnter("AdvGridQueryHold", s).contains("mniNStopLoss"));
    s.English = true;
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryHold", s),
              QStringList({"mniNExportData", "mniNQuickClose", "mniNMarketReverse", "mniNReverseOpen"}));
    for (const QString& item : ItemsOnEnter("AdvGridQueryHoldF", {false, true, false, true}))
        EXPECT_TRUE(QueryGridMenus::kAllItems.contains(item)) << item.toStdString();
}

} // namespace
