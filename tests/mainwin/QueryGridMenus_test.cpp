/*
 * Checks which menu items ItemsOnEnter gives for a grid's name and a set of state flags. One state
 * object is changed step by step, so a later expectation also rests on the flags set before it,
 * and the order of the blocks matters.
 */
#include "mainwin/QueryGridMenus.h"

#include <gtest/gtest.h>

namespace {

TEST(QueryGridMenus, ItemsShownPerGrid) {
    using QueryGridMenus::ItemsOnEnter;
    QueryGridMenus::State s;
    EXPECT_EQ(ItemsOnEnter("AdvGridEntrust", s), QStringList({"NWithDraw", "NModiEntrustPrice", "mniNWithDrawAll"}));
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryEntrust", s).last(), "mniNExportData");
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryBusin", s), QStringList{"mniNExportData"});
    EXPECT_TRUE(ItemsOnEnter("AdvGridQueryCurrent", s).isEmpty());
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryHold", s), QStringList({"mniNExportData", "mniNLockHold", "mniNQuickDrop"}));
    s.ConditionPluginLoaded = true;
    s.ShowDropOpen = true;
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryHoldF", s),
              QStringList({"mniNExportData", "mniNLockHold", "mniNStopHold", "mniNQuickDrop", "mniNQuickDropOpen",
                           "mniNDropOpen"}));
    // Takes mniNStopHold away again although ConditionPluginLoaded is still true.
    s.ConditionServerOnly = true;
    EXPECT_FALSE(ItemsOnEnter("AdvGridQueryHold", s).contains("mniNStopHold"));
    s.English = true;
    EXPECT_EQ(ItemsOnEnter("AdvGridQueryHold", s),
              QStringList({"mniNExportData", "mniNQuickDrop", "mniNQuickDropOpen", "mniNDropOpen"}));
    // The flags are given by position here, so a new order of State's fields would change the case
    // without a compile error.
    for (const QString& item : ItemsOnEnter("AdvGridQueryHoldF", {false, true, false, true}))
        EXPECT_TRUE(QueryGridMenus::kAllItems.contains(item)) << item.toStdString();
}

} // namespace
