// The subscription lists the push link is restored from: code lists as the main window
// writes them, visible-row changes against pinned codes, and the push accounts.

#include "comm/SubscriptionRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(SubscriptionRegistry, CodeListsSplitAtCommasUpToTheFirstEmptyItem) {
    const struct {
        const char* text;
        QStringList codes;
    } rows[] = {
        {"cu2501,al2501,", {"cu2501", "al2501"}},
        {"cu2501, al2501 ,", {"cu2501", "al2501"}},
        {"cu2501,,al2501,", {"cu2501"}},
        {"", {}},
        {",cu2501,", {}},
        {"a2501&b2501,", {"a2501&b2501"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TSubscriptionRegistry::SplitCodeList(row.text), row.codes) << row.text;
    EXPECT_EQ(TSubscriptionRegistry::JoinCodeList({"cu2501", "al2501"}), "cu2501,al2501,");
}

TEST(SubscriptionRegistry, VisibleChangesLeavePinnedCodesAlone) {
    TSubscriptionRegistry r;
    TQuoteListChange c = r.ReplaceVisible(TQuoteKind::Contract, {"a1", "a2", "a3"});
    EXPECT_EQ(c.Subscribe, QStringList({"a1", "a2", "a3"}));
    EXPECT_TRUE(c.Unsubscribe.isEmpty());

    // Pinning a visible code sends nothing; pinning another subscribes it.
    EXPECT_EQ(r.Pin(TQuoteKind::Contract, {"a1", "b1", " ", "b1"}), QStringList({"b1"}));
    EXPECT_TRUE(r.Pin(TQuoteKind::Contract, {"b1"}).isEmpty());

    // Scrolling by one row: a1 leaves (pinned, stays), a4 enters; a code that contains
    // another code's text is a different code.
    c = r.ReplaceVisible(TQuoteKind::Contract, {"a2", "a3", "a4", "a"});
    EXPECT_TRUE(c.Unsubscribe.isEmpty());
    EXPECT_EQ(c.Subscribe, QStringList({"a4", "a"}));
    c = r.ReplaceVisible(TQuoteKind::Contract, {"a3", "a4", "a1"});
    EXPECT_EQ(c.Unsubscribe, QStringList({"a2", "a"}));
    EXPECT_TRUE(c.Subscribe.isEmpty()); // a1 is pinned: already subscribed
    EXPECT_EQ(r.Visible(TQuoteKind::Contract), QStringList({"a3", "a4", "a1"}));
    EXPECT_TRUE(r.Visible(TQuoteKind::Combination).isEmpty());
    EXPECT_TRUE(r.IsPinned(TQuoteKind::Contract, "b1"));
    EXPECT_FALSE(r.IsPinned(TQuoteKind::Combination, "b1"));
}

TEST(SubscriptionRegistry, PushAccountsStartWithTheOwnAccount) {
    TSubscriptionRegistry r;
    r.SetOwnAccount(" 8001 ", "1");
    r.AddPushAccount("9001", "2");
    r.AddPushAccount("9001", "2");
    r.AddPushAccount("8001", "1");
    EXPECT_EQ(r.PushAccounts(), QStringList({"8001;1", "9001;2"}));
    r.ResetPushAccounts();
    EXPECT_EQ(r.PushAccounts(), QStringList({"8001;1"}));
}

} // namespace
