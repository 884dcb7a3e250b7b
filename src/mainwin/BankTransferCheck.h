#pragma once
// The input checks of the bank page's transfer ("确定"): the fields as the page holds them
// in, the verdict and the filled transfer record out. Amounts are compared and sent as
// exact cents: only plain decimal text with at most two decimals becomes an amount.

#include "comm/uReqParams.h"

#include <QString>
#include <QStringList>

// The kinds of cbbBankBusiFlag, by index.
enum class TBankBusiKind { None = -1, BankToFutures = 0, FuturesToBank = 1, BankBalance = 2 };

struct TBankTransferForm {
    QStringList Banks; // cbbBankID items: "bank_no bank_name"
    int BankIndex = -1;
    QString Amount;
    bool AmountEnabled = true;
    QString Confirm;
    bool ConfirmEnabled = true;
    TBankBusiKind Kind = TBankBusiKind::None;
    QString FundPassword; // the hidden values of the password edits
    QString BankPassword;
};

enum class TBankField { None, Bank, Amount, Confirm, Kind };

struct TBankCheckVerdict {
    bool Ok = false;
    QString Message; // untranslated; the caption is "操作提示", a warning
    TBankField Focus = TBankField::None;
};

// Fills everything of out after the request head (which the caller has filled): bank,
// direction, function number, passwords, amount. out is left as it was on a failure.
TBankCheckVerdict CheckBankInput(const TBankTransferForm& form, TBankReqParam& out);

// The capital-numeral field for an amount text; a text that is not a plain amount counts as 0.
QString AmountInCapitals(const QString& amountText);
