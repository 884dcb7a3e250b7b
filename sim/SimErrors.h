#pragma once
// The refusals of the simulated brokerage: error numbers and texts as its trade server
// answers them in error_no / error_info.

#include <QString>

namespace sim {

enum class SimError : int {
    None = 0,
    NoSuchAccount = 100101,
    WrongPassword = 100102,
    // A login's wrong password, under the number brokerages' clients know it by.
    LoginPasswordWrong = 112011,
    AccountLocked = 100103,
    BadLoginKind = 100104,
    BadNewPassword = 100105,
    UnknownContract = 200201,
    ComboNotTradable = 200202,
    BadParameter = 200203,
    BadTradeCode = 200204,
    BadAmount = 200211,
    AmountAboveLimit = 200212,
    AmountNotInUnits = 200213,
    BadPrice = 200221,
    PriceOutOfLimits = 200222,
    PriceOffStep = 200223,
    MarketOrderRefused = 200224,
    BillUnconfirmed = 200231,
    InsufficientFunds = 200232,
    CloseExceedsPosition = 200241,
    CloseTodayNotOffered = 200242,
    CloseTodayExceedsToday = 200243,
    CloseNeedsCloseToday = 200244,
    NoSuchOrder = 200251,
    OrderNotCancellable = 200252,
    BillAlreadyConfirmed = 200233,
    WrongFundPassword = 100106,
    UnknownBank = 300301,
    WrongBankPassword = 300302,
    BadTransferAmount = 300303,
    BadTransferKind = 300304,
    TransferExceedsFetch = 300305,
    BankBalanceShort = 300306,
    NoSuchBill = 300401,
    BadDate = 300402,
    NoSuchAppointment = 300501,
    AppointmentNotCancellable = 300502,
    AppointmentNotDrawable = 300503,
    BadAppointment = 300504,
    DrawExceedsBooked = 300505,
    NoSuchGroup = 300601,
    GroupExists = 300602,
    MemberExists = 300603,
    MemberNotChecked = 300604,
    NoSuchMember = 300605,
    CannotRemoveOwner = 300606,
    GroupFrozen = 300607,
    NoCfmmcKey = 300701,
    PhraseTooLong = 300801,
};

// The server's text for an error; empty for None.
QString errorText(SimError error);

// error_no / error_info of one answer.
struct SimStatus {
    int errorNo = 0;
    QString errorInfo;

    bool ok() const { return errorNo == 0; }
    static SimStatus success() { return {}; }
    static SimStatus failure(SimError error, const QString& detail = {});
};

} // namespace sim
