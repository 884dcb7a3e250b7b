/*
 * Turns the bank page's inputs into a transfer record or a refusal naming the field to focus. The
 * checks run in a fixed order and stop at the first failure; the record is written only after the
 * last one.
 */
#include "BankTransferCheck.h"

#include "foundation/MoneyText.h"
#include "foundation/uSDK.h"

namespace {

TBankCheckVerdict refuse(const char* message, TBankField focus) {
    return {false, QString::fromUtf8(message), focus};
}

} // namespace

TBankCheckVerdict CheckBankInput(const TBankTransferForm& form, TBankReqParam& out) {
    if (form.Banks.isEmpty())
        return refuse("没有开通转帐！", TBankField::Bank);
    // With no bank selected the first one is used. The number is the part before the first blank:
    // "001 Name" gives "001".
    const QString bank = form.Banks.value(form.BankIndex < 0 ? 0 : form.BankIndex);
    const QString bankNo = bank.section(u' ', 0, 0);

    QString amount;
    if (form.AmountEnabled) {
        if (form.Amount.trimmed().isEmpty())
            return refuse("请输入转帐金额！", TBankField::Amount);
        // "12.5" is read as 1250 cents; "0.00" is readable but refused as not positive.
        const std::optional<std::int64_t> cents = money_text::ParseCents(form.Amount);
        if (!cents || *cents <= 0)
            return refuse("转帐金额输入不符合要求！", TBankField::Amount);
        amount = money_text::CentsText(*cents);
    }
    if (form.ConfirmEnabled && form.Confirm.trimmed().isEmpty())
        return refuse("请输入确认金额！", TBankField::Confirm);
    // Compared as typed: a trailing blank is a difference the user should see.
    if (form.Confirm != form.Amount)
        return refuse("两次金额输入不一致！", TBankField::Confirm);

    QString direction;
    int functionNo = 0;
    // Both transfers share function 1011 and differ only in direction; the balance query has its
    // own number.
    switch (form.Kind) {
    case TBankBusiKind::BankToFutures:
        direction = QStringLiteral("1");
        functionNo = 1011;
        break;
    case TBankBusiKind::FuturesToBank:
        direction = QStringLiteral("2");
        functionNo = 1011;
        break;
    case TBankBusiKind::BankBalance:
        direction = QStringLiteral("4");
        functionNo = 1013;
        break;
    case TBankBusiKind::None:
        return refuse("请选择转帐类型！", TBankField::Kind);
    }
    // A transfer needs an amount the check above has read; only the balance goes without.
    if (functionNo == 1011 && amount.isEmpty())
        return refuse("请输入转帐金额！", TBankField::Amount);

    setFieldText(out.BankNo, bankNo);
    setFieldText(out.TransferDirection, direction);
    setFieldText(out.FundPassword, form.FundPassword.trimmed());
    setFieldText(out.BankPassword, form.BankPassword.trimmed());
    setFieldText(out.OccurBalance, amount);
    out.FunctionNo = functionNo;
    return {true, {}, TBankField::None};
}

// Uses the same parser as CheckBankInput, so both read an amount alike; the double serves only
// this display text.
QString AmountInCapitals(const QString& amountText) {
    const std::int64_t cents = money_text::ParseCents(amountText).value_or(0);
    return TToolKit::AmountToChineseCapital(money_text::CentsToDouble(cents));
}
