#pragma once
// The heads the main window puts on the account-service requests of its pages and dialogs:
// account, trading password and station from the login record.

#include "comm/OperatorRecords.h"
#include "comm/uReqParams.h"

#include <QString>

// The appointment block of the dialog with its head: account, password, station and the
// branch (at most 7 characters). The dialog's own members stay as they are.
TAppointmentReqParam FillAppointmentHeader(const TAppointmentReqParam& fromDialog, const TLoginInfo& login,
                                           const QString& branchNo);

// The bill confirmation: the head and the last date as a number (0 when it is not one).
TConfirmBillReqParam ConfirmBillInput(const TLoginInfo& login, const QString& lastDate);

// A zeroed transfer record with its head, for CheckBankInput to fill the rest.
TBankReqParam BankRequestHead(const TLoginInfo& login);

// The fund-password check: the head with the typed fund password in the password's place.
TReqHeader CheckFundPassInput(const TLoginInfo& login, const QString& fundPassword);
