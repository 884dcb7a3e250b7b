// The bank page's transfer checks with simbroker behind them: a transfer each way moves the
// funds and shows in the records, wrong passwords and a too-large amount move nothing and
// say why, an amount that is not plain decimal text never leaves the client.

#include "DialogsAgainstSimbroker.h"

#include "mainwin/AccountRequestHeads.h"
#include "mainwin/BankTransferCheck.h"

namespace {

class BankTransferAgainstSimbroker : public DialogsAgainstSimbroker {
protected:
    double fetchBalance() {
        session.updateOperator([](TROperator& op) { op.FetchBalance.clear(); });
        EXPECT_EQ(trade->SendQueryFund(query()).Status, TSendStatus::Sent);
        EXPECT_TRUE(pumpUntil([&] { return !session.operatorRecord().FetchBalance.isEmpty(); }));
        return session.operatorRecord().FetchBalance.toDouble();
    }
    // The page's fields as the user left them; the banks as the answer of 452 gave them.
    TBankTransferForm form(TBankBusiKind kind, const QString& amount) const {
        TBankTransferForm f;
        for (const QString& call : log.calls.filter(QStringLiteral("AddBankAccount("))) {
            const QStringList fields = call.mid(15).chopped(1).split(u'|');
            f.Banks << fields.value(0) + u' ' + fields.value(2);
        }
        f.BankIndex = 0;
        f.Kind = kind;
        f.Amount = f.Confirm = amount;
        f.AmountEnabled = f.ConfirmEnabled = kind != TBankBusiKind::BankBalance;
        f.FundPassword = QStringLiteral("222222");
        f.BankPassword = QStringLiteral("333333");
        return f;
    }
    // Checks the form and sends what it filled; the verdict's message or empty.
    QString transfer(const TBankTransferForm& f) {
        TBankReqParam r = BankRequestHead(session.loginInfo());
        setFieldText(r.BranchNo, session.operatorRecord().BranchNo);
        const TBankCheckVerdict v = CheckBankInput(f, r);
        if (!v.Ok)
            return v.Message;
        const TSendResult sent = r.FunctionNo == 1013 ? trade->SendQueryBankBalance(r) : trade->SendBankTransfer(r);
        EXPECT_EQ(sent.Status, TSendStatus::Sent);
        return {};
    }
    QString statusOk(int funcNo) const { return QStringLiteral("status(1,") + replies.SuccessText(funcNo) + u')'; }
};

TEST_F(BankTransferAgainstSimbroker, EachWayMovesTheFundsAndRefusalsMoveNothing) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    ASSERT_EQ(trade->SendQueryTransferAccounts(session.loginInfo()).Status, TSendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return log.count(QStringLiteral("AddBankAccount(")) > 0; }));
    const double before = fetchBalance();

    EXPECT_EQ(transfer(form(TBankBusiKind::BankToFutures, QStringLiteral("1000.50"))), QString());
    ASSERT_TRUE(waitStatus(statusOk(1011))) << window.calls.join('\n').toStdString();
    ASSERT_TRUE(waitLog(QStringLiteral("FillBankRequestGrid(1,first,0)"))) << log.calls.join('\n').toStdString();
    EXPECT_EQ(server->control().requestsOf(1011)[0].field(QStringLiteral("occur_balance")).toDouble(), 1000.5);
    EXPECT_DOUBLE_EQ(fetchBalance(), before + 1000.5);

    window.calls.clear();
    EXPECT_EQ(transfer(form(TBankBusiKind::FuturesToBank, QStringLiteral("500"))), QString());
    ASSERT_TRUE(waitStatus(statusOk(1011))) << window.calls.join('\n').toStdString();
    ASSERT_TRUE(waitLog(QStringLiteral("FillBankRequestGrid(2,first,0)"))) << log.calls.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(fetchBalance(), before + 500.5);

    TBankTransferForm wrong = form(TBankBusiKind::FuturesToBank, QStringLiteral("100"));
    wrong.FundPassword = QStringLiteral("000001");
    EXPECT_EQ(transfer(wrong), QString());
    ASSERT_TRUE(waitStatus(QStringLiteral("status(0,『转帐操作』失败：资金密码错误)")))
        << window.calls.join('\n').toStdString();
    EXPECT_EQ(transfer(form(TBankBusiKind::FuturesToBank, QStringLiteral("99999999"))), QString());
    ASSERT_TRUE(waitStatus(QStringLiteral("status(0,『转帐操作』失败：可取资金不足)")))
        << window.calls.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(fetchBalance(), before + 500.5);

    // Amounts that are not plain decimal text are refused before anything is sent.
    const std::size_t sent = server->control().requestsOf(1011).size();
    for (const char* bad : {"1e5", "-3", "0x10", "1,000", "10.001", "0"})
        EXPECT_EQ(transfer(form(TBankBusiKind::FuturesToBank, QString::fromLatin1(bad))),
                  QStringLiteral("转帐金额输入不符合要求！"))
            << bad;
    EXPECT_EQ(server->control().requestsOf(1011).size(), sent);

    // The bank balance goes as its own request, without an amount.
    EXPECT_EQ(transfer(form(TBankBusiKind::BankBalance, QString())), QString());
    ASSERT_TRUE(waitStatus(statusOk(1013))) << window.calls.join('\n').toStdString();
    ASSERT_EQ(server->control().requestsOf(1013).size(), 1u);
    EXPECT_EQ(server->control().requestsOf(1013)[0].field(QStringLiteral("bank_no")), QStringLiteral("1"));
}

} // namespace
