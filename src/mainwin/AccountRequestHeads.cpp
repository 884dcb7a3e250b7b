/*
 * Builds request records from the login record. Each function starts from a zeroed record or a
 * copy of the dialog's, lets copyHead put in the shared members, and then sets its own.
 */
#include "AccountRequestHeads.h"

#include <cstring>

namespace {

// The sizes are those of the target members, so the login members must be at least as large.
template <class Record> void copyHead(Record& r, const TLoginInfo& login) {
    std::memcpy(r.FundAccount, login.FundAccount, sizeof r.FundAccount);
    std::memcpy(r.Password, login.Password, sizeof r.Password);
    std::memcpy(r.Station, login.Station, sizeof r.Station);
}

} // namespace

TAppointmentReqParam FillAppointmentHeader(const TAppointmentReqParam& fromDialog, const TLoginInfo& login,
                                           const QString& branchNo) {
    TAppointmentReqParam r = fromDialog;
    copyHead(r, login);
    // One place less than the field size, leaving room for the terminating zero.
    setFieldText(r.BranchNo, branchNo.trimmed().left(int(sizeof r.BranchNo) - 1));
    return r;
}

TConfirmBillReqParam ConfirmBillInput(const TLoginInfo& login, const QString& lastDate) {
    auto r = zeroRecord<TConfirmBillReqParam>();
    copyHead(r, login);
    bool ok = false;
    // "20240305" becomes 20240305, while "2024-03-05" or an empty text fails to convert.
    const int date = lastDate.trimmed().toInt(&ok);
    r.BillDate = ok ? date : 0;
    return r;
}

TBankReqParam BankRequestHead(const TLoginInfo& login) {
    auto r = zeroRecord<TBankReqParam>();
    copyHead(r, login);
    return r;
}

TReqHeader CheckFundPassInput(const TLoginInfo& login, const QString& fundPassword) {
    auto r = zeroRecord<TReqHeader>();
    copyHead(r, login);
    // Must follow copyHead, which has just put the trading password there.
    setFieldText(r.Password, fundPassword);
    return r;
}
