// The compact order window against simbroker: it takes over the main panel's order, places
// it, shows the order answer in its own hint line, keeps the messages of its checks there
// (not in the main window's status line), and hands its order back to the main panel when
// it closes, with the main window stepping aside meanwhile.

#include "EntryPanelRig.h"

#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "mainwin/ufrmMiniEntrust.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLabel>

namespace {

// The main window as the compact window sees it: what it was asked to do, in order.
class RecordingMainWindow : public IMiniEntrustHost {
public:
    explicit RecordingMainWindow(RecordingEntryHost& host) : host_(host) {}

    void CompactWindowChanged(TfrmMiniEntrust* window) override {
        current = window;
        host_.other = window ? &window->AnswerSink() : nullptr;
        calls << (window ? QStringLiteral("exists") : QStringLiteral("gone"));
    }
    QWidget* MainWindow() override { return &window; }
    void StepAside() override {
        calls << QStringLiteral("aside");
        window.hide();
    }
    void StepBack() override {
        calls << QStringLiteral("back");
        window.show();
    }
    bool StayOnTop() const override { return stayOnTop; }
    void SetStayOnTop(bool on) override {
        stayOnTop = on;
        mainTopMost = on;
    }
    void SetMainTopMost(bool on) override { mainTopMost = on; }
    QPoint StoredMiniPosition() const override { return stored; }
    void StoreMiniPosition(int top, int left) override {
        stored = QPoint(left, top);
        calls << QStringLiteral("stored");
    }

    QWidget window;
    TfrmMiniEntrust* current = nullptr;
    QStringList calls;
    bool stayOnTop = false;
    bool mainTopMost = true;
    QPoint stored;

private:
    RecordingEntryHost& host_;
};

class MiniEntrustTest : public EntryPanelRig {
protected:
    void SetUp() override {
        EntryPanelRig::SetUp();
        if (HasFatalFailure())
            return;
        main = std::make_unique<RecordingMainWindow>(*host);
        main->window.show();
    }
    void TearDown() override {
        mini.reset();
        main.reset();
        EntryPanelRig::TearDown();
    }

    // The window opened over the main panel and shown, as the scripted runner shows it.
    void openMini() {
        mini = std::make_unique<TfrmMiniEntrust>(*host, *main);
        mini->TakeOver(*panel);
        mini->show();
        mini->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mini.get()));
    }

    template <class W> static W* in(QWidget& root, const char* name) {
        W* w = root.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Types a contract into the window's code box and leaves it; waits for its check, which
    // names the contract's exchange.
    void typeMiniContract(TfrmMiniEntrust& root, const QString& code, const QString& exchange) {
        auto* box = in<QComboBox>(root, "cbbEntrustCode");
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), code);
        const std::size_t checks = server->control().requestsOf(1002).size();
        in<QComboBox>(root, "cbbEntrustBS")->setFocus();
        ASSERT_TRUE(waitJournal(1002, checks + 1));
        // Typing the same code again sends a fresh check and clears the limits until its answer
        // is in: wait for the answer, not only for the exchange of the earlier check.
        ASSERT_TRUE(pumpUntil([&] {
            return root.Panel().ExchangeCode() == exchange && !in<QComboBox>(root, "cbbFutuAccount")->currentText().isEmpty() &&
                   !in<QLineEdit>(root, "lbledtUpLimit")->text().isEmpty();
        }));
        QApplication::processEvents();
    }
    static void typeMiniOrder(QWidget& root, int side, int kp, const QString& price, const QString& amount) {
        in<QComboBox>(root, "cbbEntrustBS")->setCurrentIndex(side);
        in<QComboBox>(root, "cbbEntrustKP")->setCurrentIndex(kp);
        in<QLineEdit>(root, "edtEntrustPrice")->setText(price);
        in<QLineEdit>(root, "edtEntrustAmount")->setText(amount);
    }
    QLabel* hint() { return in<QLabel>(*mini, "lblHint"); }

    std::unique_ptr<RecordingMainWindow> main;
    std::unique_ptr<TfrmMiniEntrust> mini;
};

TEST_F(MiniEntrustTest, TakesOverThePanelsOrderPlacesItAndShowsTheAnswerInItsHintLine) {
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    typeOrder(1, 0, QStringLiteral("6001"), QStringLiteral("2"));
    ASSERT_NO_FATAL_FAILURE(openMini());

    EXPECT_EQ(in<QComboBox>(*mini, "cbbEntrustCode")->currentText(), QStringLiteral("SR409"));
    EXPECT_EQ(in<QComboBox>(*mini, "cbbFutuAccount")->currentText(), tradeCodeBox()->currentText());
    EXPECT_EQ(in<QComboBox>(*mini, "cbbEntrustBS")->currentIndex(), 1);
    EXPECT_EQ(in<QLineEdit>(*mini, "edtEntrustPrice")->text(), QStringLiteral("6001"));
    EXPECT_EQ(in<QLineEdit>(*mini, "edtEntrustAmount")->text(), QStringLiteral("2"));
    EXPECT_EQ(in<QLineEdit>(*mini, "lbledtUpLimit")->text(), child<QLineEdit>("lbledtUpLimit")->text());

    in<QLineEdit>(*mini, "edtEntrustAmount")->setText(QStringLiteral("3"));
    host->prefs.ConfirmEntrust = true;
    ScriptedPromptService prompts;
    prompts.answer(true);
    const std::size_t before = orders();
    const int hints = window.countCalls(QStringLiteral("hint("));
    // Counted before the click: the fresh check may leave together with the answer's hint.
    const std::size_t checks = server->control().requestsOf(1002).size();
    QTest::mouseClick(in<QPushButton>(*mini, "btnEntrust"), Qt::LeftButton);
    ASSERT_TRUE(waitJournal(1004, before + 1)) << hint()->text().toStdString();
    const sim::JournalEntry sent = lastOrder();
    EXPECT_EQ(sent.field("contract_code"), QStringLiteral("SR409"));
    EXPECT_EQ(sent.field("entrust_bs"), QStringLiteral("2"));
    EXPECT_EQ(sent.field("futures_direction"), QStringLiteral("1"));
    EXPECT_EQ(sent.field("futu_entrust_price").toDouble(), 6001.0);
    EXPECT_EQ(sent.field("entrust_amount").toDouble(), 3.0);
    EXPECT_EQ(orders(), before + 1);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].caption, QStringLiteral("下单确认"));
    // The window cleared for the next order; the main panel kept its own.
    EXPECT_TRUE(in<QLineEdit>(*mini, "edtEntrustPrice")->text().isEmpty()) << in<QLineEdit>(*mini, "edtEntrustPrice")->text().toStdString() << " amount " << in<QLineEdit>(*mini, "edtEntrustAmount")->text().toStdString();
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("2"));

    // The answer reaches the order-hint line and the window's hint line, in black, and asks
    // a fresh check for the information boxes.
    ASSERT_TRUE(pumpUntil([&] { return !hint()->text().isEmpty(); })) << host->status.join(u'\n').toStdString();
    EXPECT_GT(window.countCalls(QStringLiteral("hint(")), hints);
    EXPECT_EQ(hint()->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(hint()->toolTip(), hint()->text());
    EXPECT_TRUE(waitJournal(1002, checks + 1));
    EXPECT_FALSE(host->orderPage); // the window switches no trade page
}

TEST_F(MiniEntrustTest, RefusedOrderAnswerShowsShortRedHintWithTheReasonInItsTooltip) {
    ASSERT_NO_FATAL_FAILURE(openMini());
    mini->AnswerSink().MiniShowEntrustAnswer(false, QStringLiteral("10:01:02 委托指令发送失败!资金不足"));
    EXPECT_EQ(hint()->text(), QStringLiteral("委托指令发送失败！"));
    EXPECT_EQ(hint()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(hint()->toolTip(), QStringLiteral("10:01:02 委托指令发送失败!资金不足"));
}

TEST_F(MiniEntrustTest, ChecksNameTheirFaultInTheHintLineNotTheStatusLine) {
    host->prefs.ShfeMOrderToHLPrice = true;
    struct Case {
        const char* name;
        const char* contract;
        const char* exchange;
        QString price, amount, message;
    };
    const std::vector<Case> cases{
        {"no amount", "SR409", "F1", QStringLiteral("6000"), QString(), QStringLiteral("请输入委托手数！")},
        {"price above the up limit", "SR409", "F1", QStringLiteral("6361"), QStringLiteral("1"),
         QStringLiteral("委托价格超出涨跌停价！")},
        // The main panel would take the limit price here; the compact window has no such
        // conversion.
        {"Shanghai market order", "cu2409", "F3", QStringLiteral("0"), QStringLiteral("1"),
         QStringLiteral("该市场暂不支持市价委托！")},
    };
    host->prefs.ConfirmEntrust = false;
    ASSERT_NO_FATAL_FAILURE(openMini());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(typeMiniContract(*mini, QString::fromLatin1(c.contract), QString::fromLatin1(c.exchange)));
        typeMiniOrder(*mini, 0, 0, c.price, c.amount);
        host->status.clear();
        const std::size_t before = orders();
        QTest::mouseClick(in<QPushButton>(*mini, "btnEntrust"), Qt::LeftButton);
        EXPECT_EQ(hint()->text(), c.message);
        EXPECT_EQ(hint()->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(host->lastError(), QString());
        EXPECT_TRUE(in<QPushButton>(*mini, "btnEntrust")->isEnabled());
        // The refused order stays on the screen.
        EXPECT_EQ(in<QLineEdit>(*mini, "edtEntrustPrice")->text(), c.price);
        QApplication::processEvents();
        EXPECT_EQ(orders(), before);
    }
}

// The window going away with the focus in its price box: the panel's handlers ran during
// ~QDialog and called the window as their host after its own parts were gone (a pure
// virtual call). The panel goes first now, and nothing is asked on the way out.
TEST_F(MiniEntrustTest, DestroyedWithTheFocusInItsPriceCallsNoHostThatIsGone) {
    ASSERT_NO_FATAL_FAILURE(openMini());
    ASSERT_NO_FATAL_FAILURE(typeMiniContract(*mini, QStringLiteral("SR409"), QStringLiteral("F1")));
    typeMiniOrder(*mini, 0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    auto* price = in<QLineEdit>(*mini, "edtEntrustPrice");
    price->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return price->hasFocus(); }));
    const std::size_t checks = server->control().requestsOf(1003).size();
    const auto statusLines = host->status.size();
    mini.reset();
    EXPECT_EQ(main->calls.last(), QStringLiteral("gone"));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(server->control().requestsOf(1003).size(), checks);
    EXPECT_EQ(host->status.size(), statusLines);
}

TEST_F(MiniEntrustTest, MainWindowStepsAsideWhileItShowsAndGetsTheOrderBack) {
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("1"));
    main->stored = QPoint(40, 30);
    ScriptedDialogRunner runner;
    QRect shownAt;
    runner.expect(QStringLiteral("frmMiniEntrust"), [&](QDialog& d) {
        EXPECT_FALSE(main->window.isVisible());
        EXPECT_FALSE(in<QCheckBox>(d, "chkTopShow")->isChecked());
        in<QCheckBox>(d, "chkTopShow")->setChecked(true);
        EXPECT_TRUE(main->stayOnTop);
        in<QCheckBox>(d, "chkTopShow")->setChecked(false);
        EXPECT_FALSE(main->stayOnTop);
        in<QComboBox>(d, "cbbEntrustBS")->setCurrentIndex(1);
        in<QLineEdit>(d, "edtEntrustPrice")->setText(QStringLiteral("6002"));
        in<QLineEdit>(d, "edtEntrustAmount")->setText(QStringLiteral("5"));
        shownAt = d.frameGeometry();
        d.reject();
    });
    TfrmMiniEntrust::Run(*panel, *host, *main);

    EXPECT_EQ(runner.ran(), QStringList{QStringLiteral("frmMiniEntrust")});
    EXPECT_EQ(main->calls, (QStringList{QStringLiteral("exists"), QStringLiteral("aside"), QStringLiteral("stored"),
                                        QStringLiteral("back"), QStringLiteral("gone")}));
    EXPECT_TRUE(main->window.isVisible());
    EXPECT_EQ(host->other, nullptr);
    // The top under MiniX and the left under MiniY.
    EXPECT_EQ(main->stored, shownAt.topLeft());
    EXPECT_FALSE(main->mainTopMost);
    EXPECT_EQ(codeBox()->currentText(), QStringLiteral("SR409"));
    EXPECT_EQ(sideBox()->currentIndex(), 1);
    EXPECT_EQ(priceEdit()->text(), QStringLiteral("6002"));
    EXPECT_EQ(amountEdit()->text(), QStringLiteral("5"));
    // The order handed back is still checked: the panel sends it as it stands.
    TEntrustReqParam order;
    EXPECT_TRUE(panel->ValidateEntrust(order)) << host->lastError().toStdString();
    EXPECT_EQ(fieldText(order.EntrustBS), QStringLiteral("2"));
}

TEST_F(MiniEntrustTest, OpensWhereItWasUnlessThatPlaceIsOffTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize size(200, 300);
    struct Case {
        const char* name;
        QPoint stored;
        QPoint expected;
    };
    const QPoint centred(540, 250);
    const std::vector<Case> cases{
        {"none stored", QPoint(0, 0), centred},
        {"stored", QPoint(100, 50), QPoint(100, 50)},
        {"only a top", QPoint(0, 50), QPoint(0, 50)},
        {"left beyond the width", QPoint(1300, 50), centred},
        {"top beyond the height", QPoint(100, 900), centred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceMiniWindow(c.stored, size, screen), QRect(c.expected, size));
    }
}

TEST_F(MiniEntrustTest, DoesNotOpenWhileTheMainWindowIsHidden) {
    main->window.hide();
    ScriptedDialogRunner runner;
    TfrmMiniEntrust::Run(*panel, *host, *main);
    EXPECT_TRUE(runner.ran().isEmpty());
    EXPECT_TRUE(main->calls.isEmpty());
}

TEST_F(MiniEntrustTest, EveryTextHasItsTranslationKey) {
    ASSERT_NO_FATAL_FAILURE(openMini());
    EXPECT_EQ(MissingTranslationKeys(&mini->Panel(), "SQuillmark"), QStringList());
    // The window's own keys; its panel's controls are translated under the panel's name.
    for (const QString& key : MissingTranslationKeys(mini.get(), "SQuillmark"))
        EXPECT_NE(mini->Panel().findChild<QObject*>(key.section(u'.', 2, 2)), nullptr) << key.toStdString();
    EXPECT_EQ(UnnamedTextControls(mini.get()), QStringList());
}

TEST_F(MiniEntrustTest, Screenshot) {
    host->prefs.MarketOrder = true;
    ASSERT_NO_FATAL_FAILURE(typeContract(QStringLiteral("SR409")));
    typeOrder(0, 0, QStringLiteral("6000"), QStringLiteral("2"));
    ASSERT_NO_FATAL_FAILURE(openMini());
    mini->SetHint(1, QStringLiteral("委托指令已发出！委托号：123"));
    qmtest::SaveScreenshot(*mini, QStringLiteral("compact-order-window"));
    // Nothing of the window overlaps.
    EXPECT_FALSE(mini->Panel().geometry().intersects(hint()->geometry()));
    EXPECT_FALSE(hint()->geometry().intersects(in<QCheckBox>(*mini, "chkTopShow")->geometry()));
}

} // namespace
