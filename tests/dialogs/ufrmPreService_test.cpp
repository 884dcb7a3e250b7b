// The appointment dialog against simbroker: banks asked when the kind needs them, an
// appointment booked, listed, drawn and cancelled under the status rules, every check and
// result message; and the checks alone as tables.

#include "DialogsAgainstSimbroker.h"

#include "dialogs/AppointmentChecks.h"
#include "dialogs/DialogGrid.h"
#include "platform/grid/TGridModel.h"
#include "dialogs/ufrmInputPreService.h"
#include "foundation/ui/DialogRunner.h"
#include "PromptTexts.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The span is the difference of the two dates, not the number of days covered: 1 to 8 September is
// 7 and passes although it touches eight days, and 9 September makes 8. Dates in the wrong order
// have their own message.
TEST(AppointmentChecks, QuerySpanOfSevenDaysPassesEightIsRefused) {
    const QDate first(2024, 9, 1);
    EXPECT_TRUE(CheckAppointmentQueryDates(first, first.addDays(7)).Ok);
    EXPECT_EQ(CheckAppointmentQueryDates(first, first.addDays(8)).Message, "查询跨度不能大于7天");
    EXPECT_EQ(CheckAppointmentQueryDates(first.addDays(1), first).Message, "查询起始日期不能大于结束日期");
}

TEST(AppointmentChecks, BookingIsCheckedInItsOrder) {
    const QDate today(2024, 9, 2);
    // This form passes all the checks, and each case below spoils one field of it, so the message
    // that comes back belongs to that field's rule.
    TAppointmentBookingForm ok;
    ok.Kind = TAppointmentKind::BankFutures;
    ok.BankItem = "1 工商银行";
    ok.BankAccount = "6222020200001234567";
    ok.Amount = "1000";
    ok.Date = today;
    ok.ValidDate = today;
    EXPECT_TRUE(CheckAppointmentBooking(ok, today).Ok) << "today, valid until the same day";

    // A malformed amount and a zero amount are told apart: "1e5", "-3" and "10.001" fail on their
    // form, the last for its third decimal, while "0.00" is well formed and fails for not being
    // above zero. The two date cases go one day back, just past what the valid form uses.
    struct Case {
        std::function<void(TAppointmentBookingForm&)> change;
        const char* message;
    } cases[] = {
        {[](auto& f) { f.Kind = TAppointmentKind::None; }, "请选择预约类型！"},
        {[](auto& f) { f.BankItem.clear(); }, "尚未选择预约银行！"},
        {[](auto& f) { f.BankAccount.clear(); }, "银行帐号为空，预约操作不能继续进行！"},
        {[](auto& f) { f.Amount = " "; }, "请输入预约金额！"},
        {[](auto& f) { f.Amount = "1e5"; }, "请检查预约金额输入是否符合要求！"},
        {[](auto& f) { f.Amount = "-3"; }, "请检查预约金额输入是否符合要求！"},
        {[](auto& f) { f.Amount = "10.001"; }, "请检查预约金额输入是否符合要求！"},
        {[](auto& f) { f.Amount = "0.00"; }, "预约金额必须大于0！"},
        {[&](auto& f) { f.Date = today.addDays(-1); }, "预约日期无效(只能是今天或今天以后的日期),请重新输入！"},
        {[&](auto& f) { f.ValidDate = today.addDays(-1); }, "有效日期无效(不能在预约日期之前),请重新输入！"},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy; otherwise the faults would pile up and an earlier one
        // could hide the rule under test.
        TAppointmentBookingForm f = ok;
        c.change(f);
        EXPECT_EQ(CheckAppointmentBooking(f, today).Message, QString::fromUtf8(c.message));
    }
}

TEST(AppointmentChecks, DrawingTheBookedAmountPassesACentMoreIsRefused) {
    // The amounts are compared as numbers, so "1000" equals "1000.00", and drawing the whole
    // booked amount is allowed.
    EXPECT_TRUE(CheckAppointmentDraw("222222", "1000", "1000.00").Ok);
    EXPECT_TRUE(CheckAppointmentDraw("222222", "999.99", "1000").Ok);
    EXPECT_EQ(CheckAppointmentDraw("222222", "1000.01", "1000").Message, "取款金额不能大于预约金额！");
    EXPECT_EQ(CheckAppointmentDraw("", "1", "1000").Message, "请输入资金密码！");
    EXPECT_EQ(CheckAppointmentDraw("x", "", "1000").Message, "请输入取款金额！");
    EXPECT_EQ(CheckAppointmentDraw("x", "0", "1000").Message, "取款金额必须大于0！");
    // Exponent notation is not read as 100, although that would be under the booked amount; it
    // gets the same message as zero.
    EXPECT_EQ(CheckAppointmentDraw("x", "1e2", "1000").Message, "取款金额必须大于0！");
}

// A host that sends nothing and answers nothing. It counts the three kinds of query, so a test can
// tell whether the dialog asked for data or used what it had.
class NoHost : public IAppointmentHost {
public:
    bool IsTradeLinkUp() override { return true; }
    void QueryAppointments(const TAppointmentReqParam&) override { ++queries; }
    void RegisterAppointment(const TAppointmentReqParam&) override {}
    void DrawAppointment(const TAppointmentReqParam&) override {}
    void CancelAppointment(const TAppointmentReqParam&) override {}
    void QueryBankList() override { ++bankLists; }
    void QueryAppointmentBanks() override { ++appointmentBanks; }
    int queries = 0, bankLists = 0, appointmentBanks = 0;
};

TEST(AppointmentDialog, AResultWithoutTheFixedTagDoesNothing) {
    ScriptedPromptService prompts;
    NoHost host;
    TfrmPreService dialog(host);
    QCoreApplication::sendEvent(&dialog, new WindowMessageEvent(WM_APPOINTMENT_RESULT, 1, 1));
    WindowMessageEvent tagged(WM_APPOINTMENT_RESULT, kWindowMessageTag, 2);
    QCoreApplication::sendEvent(&dialog, &tagged);
    // Two events were sent and one message came: the event without the tag was ignored, and the
    // tagged one with value 2 was reported as a failed booking.
    EXPECT_EQ(promptTexts(prompts), QStringList{"预约登记失败！"});
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Error);
}

TEST(AppointmentDialog, KnownBankListsFillTheComboWithoutARequest) {
    ScriptedPromptService prompts;
    NoHost host;
    TfrmPreService dialog(host);
    dialog.show();
    // Two of the three lines belong to the same bank. The bank combo must show that bank once,
    // giving two entries, while the account combo lists both of its accounts.
    dialog.LoadBankList(TfrmPreService::TransferBanks,
                        {"1|6222001|工商银行|", "1|6222002|工商银行|", "2|6227003|建设银行|"});
    auto* type = dialog.findChild<QComboBox*>("cbbFundPretype");
    type->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it to run the dialog's reaction.
    emit type->activated(1);
    auto* bank = dialog.findChild<QComboBox*>("cbbFundPreBankList");
    // The list was loaded beforehand, so choosing the kind must not ask the host again.
    EXPECT_EQ(host.bankLists, 0);
    ASSERT_EQ(bank->count(), 2);
    EXPECT_EQ(bank->itemText(0), "1 工商银行");
    auto* accounts = dialog.findChild<QComboBox*>("cbbBankAccount");
    ASSERT_EQ(accounts->count(), 2);
    EXPECT_EQ(accounts->itemText(1), "6222002");
    // The appointment banks are not known yet: asked for, the combo stays empty.
    type->setCurrentIndex(0);
    // Going back to the first kind needs the other bank list. The combo must be emptied as well,
    // or it would go on offering banks of the wrong kind until the answer came.
    emit type->activated(0);
    EXPECT_EQ(host.appointmentBanks, 1);
    EXPECT_EQ(bank->count(), 0);
}

TEST(AppointmentDialog, EveryTextHasItsTranslationKey) {
    NoHost host;
    TfrmPreService dialog(host);
    EXPECT_EQ(MissingTranslationKeys(&dialog, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&dialog), QStringList());
    // The dialog for drawing money is a separate window with texts of its own, so it is checked
    // beside the main one.
    TfrmInputPreService input("1000");
    EXPECT_EQ(MissingTranslationKeys(&input, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&input), QStringList());
}

class AppointmentDialogAgainstSimbroker : public DialogsAgainstSimbroker {
protected:
    TGridModel& grid() { return dialog->AppointmentGrid(); }
    QString cell(int row, const char* name) { return grid().CellByName(name, row); }
    // Row 0 is the header, so the search starts at 1 and 0 can stand for not found. Callers test
    // for more than 0 before they trust the row.
    int rowOf(const QString& serial) {
        for (int r = 1; r < grid().RowCount(); ++r)
            if (cell(r, "SerialNo") == serial)
                return r;
        return 0;
    }
    void select(int row) { grid().SetRow(row); }
    // The text may be anywhere in the messages so far, so one that appeared earlier satisfies the
    // wait at once. To wait for a repeated message, count its occurrences, as the second booking
    // below does.
    bool waitPrompt(const QString& text) {
        return pumpUntil([&] { return promptTexts(prompts).contains(text); });
    }
    // Types the amount and presses the booking button but does not wait: the caller checks either
    // for a refusal, which is there at once, or for the server's answer.
    void book(const QString& amount) {
        dialog->findChild<QLineEdit*>("edtBaspeakFundBalance")->setText(amount);
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnBtnBaspeakFundOk"), Qt::LeftButton);
    }

    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
    // Built in each test after the login, since it takes its trading date from the session. As the
    // last member it is destroyed before the prompts and the dialog runner.
    std::unique_ptr<TfrmPreService> dialog;
};

TEST_F(AppointmentDialogAgainstSimbroker, BookedDrawnAndCancelledUnderTheStatusRules) {
    // An ASSERT that fails inside loginAs leaves just that function. The wrapper ends the test
    // too, so nothing goes on without a session.
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    const QDate trading = QDate::fromString(session.tradingDate(), "yyyyMMdd");
    ASSERT_TRUE(trading.isValid());
    // The fixture is itself the host, so the dialog's requests go through it to the server. The
    // cast picks this one of its interfaces.
    dialog = std::make_unique<TfrmPreService>(*static_cast<IAppointmentHost*>(this));
    dialog->SetTradingDate(session.tradingDate());
    // Today is pinned to the trading date. Bookings dated before today are refused, so the real
    // date of the machine would otherwise decide the outcome.
    dialog->SetToday([trading] { return trading; });
    // The server's answers reach the dialog through this sink. It holds a plain pointer and does
    // not own the dialog.
    dialogSink.appointments = dialog.get();
    dialog->show();
    EXPECT_EQ(dialog->findChild<QDateEdit*>("dtpDateTimeQueryBaspeakFundStart")->date(), trading);
    // By default the appointment is valid until 30 days after the trading date.
    EXPECT_EQ(dialog->findChild<QDateEdit*>("dtpDtpBaspeakFundEndDate")->date(), trading.addDays(30));

    // Bank-futures appointments use the transfer banks: asked of the server while unknown.
    auto* type = dialog->findChild<QComboBox*>("cbbFundPretype");
    type->setCurrentIndex(1);
    emit type->activated(1);
    auto* bank = dialog->findChild<QComboBox*>("cbbFundPreBankList");
    ASSERT_TRUE(pumpUntil([&] { return bank->count() > 0; })) << log.calls.join('\n').toStdString();
    // The list is requested once, although the dialog was opened and the kind chosen before the
    // answer came.
    EXPECT_EQ(server->control().requestsOf(452).size(), 1u);
    EXPECT_FALSE(dialog->findChild<QComboBox*>("cbbBankAccount")->currentText().isEmpty());

    // A bad amount never leaves the dialog.
    book("1e5");
    book("-3");
    EXPECT_EQ(promptTexts(prompts), QStringList({"请检查预约金额输入是否符合要求！", "请检查预约金额输入是否符合要求！"}));
    // The refusals happen in the dialog, so the server must have seen no booking at all.
    EXPECT_TRUE(server->control().requestsOf(1051).empty());

    book("1000");
    ASSERT_TRUE(waitPrompt("预约登记成功！")) << promptTexts(prompts).join('\n').toStdString();
    book("2000");
    // The first success message is still in the list, so waiting for the text alone would return
    // at once; the count of 2 belongs to the second booking.
    ASSERT_TRUE(pumpUntil([&] { return promptTexts(prompts).count("预约登记成功！") == 2; }));
    // The success message and the refreshed list arrive separately, so the rows need a wait of
    // their own.
    ASSERT_TRUE(pumpUntil([&] { return FilledRowCount(grid()) == 2; }));
    const auto booked = server->control().requestsOf(1051);
    ASSERT_EQ(booked.size(), 2u);
    EXPECT_EQ(booked[0].field("draw_type"), "3");
    EXPECT_EQ(booked[0].field("fund_account"), "80001");
    // The amount box is cleared after a booking, so a second click cannot book the same amount
    // again unnoticed.
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("edtBaspeakFundBalance")->text().isEmpty());
    qmtest::SaveScreenshot(*dialog, "frmPreService");

    // The serial numbers come from the server and are not known in advance, so each row is found
    // by its amount; that is why the two bookings differ. The grid groups thousands, and
    // "1,000.00" has to lose its comma to match.
    auto serialOf = [&](const QString& amount) {
        for (int r = 1; r < grid().RowCount(); ++r)
            if (cell(r, "OccurMoney").remove(',') == amount)
                return cell(r, "SerialNo");
        return QString();
    };
    const QString first = serialOf("1000.00");
    const QString second = serialOf("2000.00");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    ASSERT_EQ(cell(rowOf(first), "treat_status"), "1");

    // Drawing: a cent more than booked is refused inside the input dialog, then the amount goes.
    int inputRuns = 0;
    // The input dialog runs inside the click on the draw button, so its script must be in place
    // before that click. The button is pressed twice: 1000.01 is refused and leaves the dialog
    // open, and 1000 then closes it.
    runner.expect("frmInputPreService", [&](QDialog& d) {
        ++inputRuns;
        d.findChild<QLineEdit*>("edtFundPassword")->setText("222222");
        d.findChild<QLineEdit*>("edtDrawMoney")->setText("1000.01");
        QTest::mouseClick(d.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit*>("edtDrawMoney")->setText("1000");
        QTest::mouseClick(d.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    });
    select(rowOf(first));
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnDoPreService"), Qt::LeftButton);
    // Both attempts happened in one run of the input dialog; the refusal did not close it and open
    // it anew.
    EXPECT_EQ(inputRuns, 1);
    EXPECT_TRUE(promptTexts(prompts).contains("取款金额不能大于预约金额！"));
    ASSERT_TRUE(waitPrompt("预约取款成功！")) << window.calls.join('\n').toStdString();
    ASSERT_EQ(server->control().requestsOf(1052).size(), 1u);
    EXPECT_EQ(server->control().requestsOf(1052)[0].field("fund_password"), "222222");
    // The list is loaded again after the draw, and the row may move or be missing for a moment.
    // The row is therefore looked up on each pass and tested for more than 0 first, so the header
    // is never read as a status.
    ASSERT_TRUE(pumpUntil([&] { return rowOf(first) > 0 && cell(rowOf(first), "treat_status") != "1"; }));

    // A drawn appointment can be neither cancelled nor drawn again.
    select(rowOf(first));
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnDropPreService"), Qt::LeftButton);
    EXPECT_EQ(promptTexts(prompts).last(), "此条记录不能进行预约作废操作！");
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnDoPreService"), Qt::LeftButton);
    EXPECT_EQ(promptTexts(prompts).last(), "此条记录不能进行预约取款操作！");
    // The refusal came from the status shown in the grid; no cancel request went out.
    EXPECT_EQ(server->control().requestsOf(1053).size(), 0u);

    // Cancelling asks first: No sends nothing, Yes cancels.
    select(rowOf(second));
    // No answer has been scripted yet, and the question then counts as answered with No.
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnDropPreService"), Qt::LeftButton);
    EXPECT_EQ(promptTexts(prompts).last(), "确实要废除本条预约记录吗，是否继续?");
    EXPECT_EQ(server->control().requestsOf(1053).size(), 0u);
    // The answer has to be given before the click, because the question is asked and answered
    // while the click is being handled.
    prompts.answer(true);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnDropPreService"), Qt::LeftButton);
    ASSERT_TRUE(waitPrompt("预约作废成功！")) << window.calls.join('\n').toStdString();
    // Looks into simbroker's own books, so the test does not rest on the success message alone.
    EXPECT_EQ(server->services().appointments().status("80001", second.toInt()), "3");
}

TEST_F(AppointmentDialogAgainstSimbroker, QueryDatesAndTheLinkAreCheckedBeforeSending) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    dialog = std::make_unique<TfrmPreService>(*static_cast<IAppointmentHost*>(this));
    dialog->SetTradingDate("20240902");
    dialog->show();
    auto* start = dialog->findChild<QDateEdit*>("dtpDateTimeQueryBaspeakFundStart");
    auto* end = dialog->findChild<QDateEdit*>("dtpDateTimeQueryBaspeakFundEnd");
    start->setDate(QDate(2024, 9, 1));
    // 1 to 9 September is a span of 8, one day too many, so this click stops at the date check.
    end->setDate(QDate(2024, 9, 9));
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnQuery"), Qt::LeftButton);
    // The span is now exactly 7, so the second click passes the date check and it is the broken
    // link that stops it.
    end->setDate(QDate(2024, 9, 8));
    linkUp = false;
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnQuery"), Qt::LeftButton);
    linkUp = true;
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnQuery"), Qt::LeftButton);
    // Three clicks and two messages: the last one was sent without complaint.
    EXPECT_EQ(promptTexts(prompts), QStringList({"查询跨度不能大于7天", "交易服务器断开连接，请稍候重试！"}));
    // The request reaches the server some time after the click, so its journal is waited for
    // before it is read.
    ASSERT_TRUE(waitJournal(1525, 1));
    const auto asked = server->control().requestsOf(1525);
    // Neither refused click left a request behind, and the single one carries the corrected end
    // date.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].field("begin_date"), "20240901");
    EXPECT_EQ(asked[0].field("end_date"), "20240908");
}

} // namespace
