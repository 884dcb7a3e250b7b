// The parked-order edit dialog on a row of the parked-order grid, and an edited order sent
// against an embedded simbroker.

#include "ClientAgainstSimbroker.h"
#include "PreEntrustHostOnBus.h"

#include "DialogTestSupport.h"
#include "dialogs/ufrmPreMody.h"
#include "foundation/uPreEntrust.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "mainwin/uPreEntrustGrid.h"
#include "mainwin/uPreEntrustPage.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A grid holding one parked order as the loader shows it.
class PreModyDialog : public ::testing::Test {
protected:
    // The columns have to exist before rows are loaded or cells are looked up by column name.
    void SetUp() override { ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid)); }
    // Puts one order into the account's store file and loads the grid from it, so the order
    // travels the same path as a stored one. The table tests delete the file before calling this,
    // which keeps row 1 the order of the current case.
    void parkAndLoad(const char* bs, const char* kp, const char* hedge = "0") {
        const TPreEntrustStore store;
        // Price 78010, amount 3 and account 03080001 are the values the tests expect to find again
        // in the dialog or in an untouched row.
        TPreEntrustOrder o{"cu2409", bs, kp, "78010", "3", hedge, "", "", "03080001"};
        // An empty return from the store means nothing was added; the assertion then leaves this
        // helper before the grid is loaded.
        ASSERT_FALSE(store.AddPreEntrust(account.filePath("PreEntrust.xml"), o, "08:59:00").isEmpty());
        TPreEntrustGrid::LoadPreEntrust(grid, account.path());
    }
    template <class W> W* find(QWidget& form, const char* name) {
        auto* w = form.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTemporaryDir account;
    TGridModel grid{QStringLiteral("AdvGridPreEntrust")};
    ScriptedPromptService prompts;
};

// The exchange decides which directions are offered. F3 adds 平今仓, and the combined entry needs
// both F3 and the preference: F1 with the preference on still offers two. An unknown exchange,
// given as empty text, is treated like F1. Stored codes map to list positions, so direction 1, 2,
// 4 and 6 select index 0, 1, 2 and 3, and side 1 or 2 selects index 0 or 1.
TEST_F(PreModyDialog, OpensOnTheRowsOwnSideDirectionAndFields) {
    const struct {
        const char* bs;
        const char* kp;
        const char* exchange;
        bool combinedPreference;
        QStringList items;
        int bsIndex;
        int kpIndex;
    } cases[] = {
        {"2", "2", "F1", false, {"开仓", "平仓"}, 1, 1},
        {"1", "1", "F1", true, {"开仓", "平仓"}, 0, 0},
        {"2", "4", "F3", false, {"开仓", "平仓", "平今仓"}, 1, 2},
        {"1", "6", "F3", true, {"开仓", "平仓", "平今仓", "平今+平仓"}, 0, 3},
        {"2", "2", "", true, {"开仓", "平仓"}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kp) + c.exchange);
        QFile::remove(account.filePath("PreEntrust.xml"));
        parkAndLoad(c.bs, c.kp, "1");
        // The dialog takes its values from grid row 1, not from the store file.
        TfrmPreMody dialog(grid, 1, QString::fromLatin1(c.exchange), c.combinedPreference);
        auto* kp = find<QComboBox>(dialog, "cbbEntrustKP");
        QStringList items;
        for (int i = 0; i < kp->count(); ++i)
            items << kp->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(kp->currentIndex(), c.kpIndex);
        EXPECT_EQ(find<QComboBox>(dialog, "cbbEntrustBS")->currentIndex(), c.bsIndex);
        EXPECT_EQ(find<QLineEdit>(dialog, "edtEntrustCode")->text(), "cu2409");
        EXPECT_EQ(find<QLineEdit>(dialog, "edtFutuAccount")->text(), "03080001");
        // The order was parked with the hedge flag 1. The box shows it but is disabled, so the
        // flag cannot be edited here.
        EXPECT_TRUE(find<QCheckBox>(dialog, "chkHedge")->isChecked());
        EXPECT_FALSE(find<QCheckBox>(dialog, "chkHedge")->isEnabled());
        EXPECT_EQ(find<QLineEdit>(dialog, "edtEntrustPrice")->text(), "78010");
        EXPECT_EQ(find<QLineEdit>(dialog, "edtEntrustAmount")->text(), "3");
    }
}

// Accepted input must be written back in the form the loader uses: "78020.500" becomes "78020.5",
// and selling and closing entries carry a leading blank while buying and opening do not. Letters,
// a second decimal point, an empty field and a zero amount are refused.
TEST_F(PreModyDialog, OkChecksPriceAndAmountAndWritesTheRowInTheGridsLook) {
    const struct {
        const char* price;
        const char* amount;
        // These two are combo box indexes, not the stored codes: kp 2 is the third entry, 平今仓.
        int bs;
        int kp;
        const char* message; // empty: accepted
        const char* rowPrice;
        const char* rowBs;
        const char* rowKp;
    } cases[] = {
        {"78020.500", "2", 1, 1, "", "78020.5", " 卖出", " 平仓"},
        {"78020", "02", 0, 0, "", "78020", "买入", "开仓"},
        {"78020", "1", 1, 2, "", "78020", " 卖出", " 平今仓"},
        {"7802a", "1", 0, 0, "请输入合法的价格", nullptr, nullptr, nullptr},
        {"", "1", 0, 0, "请输入合法的价格", nullptr, nullptr, nullptr},
        {"7.8.0", "1", 0, 0, "请输入合法的价格", nullptr, nullptr, nullptr},
        {"78020", "0", 0, 0, "请输入合法的手数", nullptr, nullptr, nullptr},
        {"78020", "", 0, 0, "请输入合法的手数", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.price) + "/" + c.amount);
        QFile::remove(account.filePath("PreEntrust.xml"));
        parkAndLoad("1", "1");
        // F3 is used so that index 2 exists in the direction list.
        TfrmPreMody dialog(grid, 1, QStringLiteral("F3"), false);
        find<QLineEdit>(dialog, "edtEntrustPrice")->setText(QString::fromLatin1(c.price));
        find<QLineEdit>(dialog, "edtEntrustAmount")->setText(QString::fromLatin1(c.amount));
        find<QComboBox>(dialog, "cbbEntrustBS")->setCurrentIndex(c.bs);
        find<QComboBox>(dialog, "cbbEntrustKP")->setCurrentIndex(c.kp);
        // Prompts pile up over the loop, so the count is taken before each attempt and compared
        // with it afterwards.
        const qsizetype before = prompts.prompts().size();
        // The handler is called directly, without running the dialog, and returns whether the
        // input was accepted.
        const bool accepted = dialog.btnOkClick();
        if (*c.message) {
            EXPECT_FALSE(accepted);
            ASSERT_EQ(prompts.prompts().size(), before + 1);
            EXPECT_EQ(prompts.prompts().back().text, QString::fromUtf8(c.message));
            // A refused edit must leave the row at its loaded price. The row fields of such a case
            // are null, so the loop moves on before they are read.
            EXPECT_EQ(grid.CellByName("EntrustPrice", 1), "78010");
            continue;
        }
        EXPECT_TRUE(accepted);
        EXPECT_EQ(prompts.prompts().size(), before);
        EXPECT_EQ(grid.CellByName("EntrustPrice", 1), QString::fromUtf8(c.rowPrice));
        EXPECT_EQ(grid.CellByName("EntrustBS", 1), QString::fromUtf8(c.rowBs));
        EXPECT_EQ(grid.CellByName("EntrustKP", 1), QString::fromUtf8(c.rowKp));
    }
}

TEST_F(PreModyDialog, CancelLeavesTheRowAndTheFormIsTranslatable) {
    parkAndLoad("2", "2");
    TfrmPreMody dialog(grid, 1, QStringLiteral("F3"), true);
    qmtest::expectFullyTranslatable(&dialog);
    // The field is changed first so that cancelling has something to discard; the row must still
    // hold 78010 afterwards.
    find<QLineEdit>(dialog, "edtEntrustPrice")->setText("1");
    dialog.show();
    qmtest::SaveScreenshot(dialog, QStringLiteral("parked-order-edit"));
    QTest::mouseClick(find<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(grid.CellByName("EntrustPrice", 1), "78010");
}

// Against simbroker: the edit dialog learns the exchange from the contract check, and an
// edited close is still sent as that close.
class EditedParkedOrders : public ClientAgainstSimbroker {
protected:
    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here before the connection is used.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(QStringLiteral("80001"), QStringLiteral("111111")));
        // The columns are set up before Reload fills the grid from the store.
        ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
        page.Reload();
    }
    // The main window's editor: contract check for the exchange, then the dialog.
    bool editRow(TGridModel& g, int row) {
        TContractPriceInfo info = zeroRecord<TContractPriceInfo>();
        const QString code = g.CellByName(QStringLiteral("ContractCode"), row).trimmed();
        // When the contract check fails, the exchange is passed on as empty text, and the dialog
        // then offers just open and close.
        const QString exchange = trade->SendCheckContractFetch(code, info) ? fieldText(info.futu_exch_type).trimmed()
                                                                           : QString();
        return TfrmPreMody::EditRow(g, row, exchange, true);
    }

    ScriptedPromptService prompts;
    ScriptedDialogRunner dialogs;
    TGridModel grid{QStringLiteral("AdvGridPreEntrust")};
    // Members are built in the order they are declared: host and grid must come before the page
    // that is constructed from them.
    PreEntrustHostOnBus host{trade, session, routing};
    TPreEntrustPage page{host, grid, accountFolder.path(),
                         [this](TGridModel& g, int row) { return editRow(g, row); }};
};

// The grid shows " 平仓" and " 平今仓": compared untrimmed when the edit was stored, a plain
// close became the combined close "平今+平仓" and was sent split.
TEST_F(EditedParkedOrders, EditedOrderKeepsItsOpenClose) {
    const struct {
        const char* kp;
    } cases[] = {{"2"}, {"4"}, {"1"}};
    // The simbroker's journal may already hold requests of this type, so the test counts from the
    // number found here instead of from zero.
    std::size_t sent = server->control().requestsOf(1004).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kp);
        // The order is parked at 78000 and edited to 78100, so the later price checks show that
        // the edit took effect.
        host.setPanelOrder("cu2409", "2", QString::fromLatin1(c.kp), "78000", "1");
        ASSERT_TRUE(page.btnPreEntrustClick());
        // The menu command edits the current row, so the row is selected first.
        grid.SetRow(1);
        QStringList offered;
        // The script is registered before the command that opens the dialog, because the dialog
        // runs inside that call. It changes the price alone and leaves the direction as the dialog
        // preselected it, which is exactly the value under test.
        dialogs.expect("frmPreMody", [&](QDialog& d) {
            auto* kp = d.findChild<QComboBox*>("cbbEntrustKP");
            for (int i = 0; i < kp->count(); ++i)
                offered << kp->itemText(i);
            d.findChild<QLineEdit*>("edtEntrustPrice")->setText("78100");
            QTest::mouseClick(d.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        });
        page.mniPreModyClick();
        // Nothing pending means the dialog did open and its script ran; without this, a command
        // that opened nothing could go unnoticed.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(offered, QStringList({"开仓", "平仓", "平今仓", "平今+平仓"})); // cu is on F3
        const QString id = grid.CellByName("PreEntrustNo", 1);
        // The edit is read from the store file, not the grid, to see that the direction code
        // itself survived, for example 2 staying 2 and not becoming 6.
        const auto stored = TPreEntrustStore().ReadPreEntrust(page.StoreFile(), id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->FuturesDirection, QString::fromLatin1(c.kp));
        EXPECT_EQ(stored->EntrustBS, "2");
        EXPECT_EQ(stored->Price, "78100");

        // Reloading rebuilds the rows from the store, so what is sent comes from the saved edit.
        // The row is ticked after this, on the fresh rows.
        page.Reload();
        grid.SetCheckState(grid.ColumnByName("Selected"), 1, true);
        // The answer has to be waiting before the click, since sending asks for confirmation.
        prompts.answer(true);
        page.btnSendPreEntrustClick();
        // The request reaches the server asynchronously; waiting for one more than the last count
        // makes back() the order of this case.
        ASSERT_TRUE(waitJournal(1004, sent + 1));
        const auto order = server->control().requestsOf(1004).back();
        EXPECT_EQ(order.field("futures_direction"), QString::fromLatin1(c.kp));
        EXPECT_EQ(order.field("futu_entrust_price").toDouble(), 78100.0);
        // A combined close would appear in this list as a split order, so it must stay empty.
        EXPECT_TRUE(host.splitOrders.empty());
        // The count is read again so that the next case waits for its own request.
        sent = server->control().requestsOf(1004).size();
    }
}

} // namespace
