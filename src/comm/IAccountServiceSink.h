#pragma once
// What the account-service answers need from the main window and its account dialogs
// (bank page, bill page, appointment dialog, password change). The main window implements
// it; comm never reaches a widget. GUI thread only.

#include <QString>

class QObject;
class TBizUnpacker;

class IAccountServiceSink {
public:
    virtual ~IAccountServiceSink() = default;

    // ---- bank page ---------------------------------------------------------------------
    // Empties the bank combo box cbbBankID before the banks of an answer are added.
    virtual void ClearBankCombo() = 0;
    // One bank line "bank_no|bank_account|bank_name|": the bank list and cbbBankID.
    virtual void AddBankAccount(const QString& line) = 0;
    virtual void RequeryFund() = 0;
    // The day's transfer records from the first page (request 1012). Whoever asks for a
    // first page empties the session's TransferPosition first (the answers do).
    virtual void QueryTransferRecords() = 0;
    // The page of transfer records after position (request 1012 with that position).
    virtual void QueryTransferRecordsPage(const QString& position) = 0;
    // One page of transfer records into AdvGridBankReq: a first page replaces the rows, a
    // following one goes above them. The fill asks for no page itself: the answer does.
    virtual void FillBankRequestGrid(TBizUnpacker& unpacker, bool firstPage) = 0;
    virtual void SetFundPassPanel(bool show) = 0;
    // The bank page's refresh button (banks, funds, transfer records).
    virtual void RefreshBankPage() = 0;

    // ---- appointment dialog --------------------------------------------------------------
    // The appointment dialog while it exists (shown or hidden), else null; it receives
    // WM_APPOINTMENT_RESULT.
    virtual QObject* AppointmentDialog() = 0;
    virtual bool AppointmentDialogShowing() = 0;
    // list 0 transfer banks, 1 appointment banks.
    virtual void AddAppointmentDialogBank(int list, const QString& bankNo, const QString& bankAccount,
                                          const QString& bankName) = 0;
    // One line of the main window's appointment bank list.
    virtual void AddAppointmentBank(const QString& line) = 0;
    virtual void FillAppointmentGrid(TBizUnpacker& unpacker) = 0;

    // ---- bill page -----------------------------------------------------------------------
    virtual void AppendBillText(const QString& chunk) = 0;
    // Asks the bill page after position; "e" ends the bill (file, memo, bill after login).
    // Starting a bill ("-1") sets the session's BillFrame back to -1.
    virtual void QueryBill(const QString& position) = 0;

    // ---- password change -----------------------------------------------------------------
    // success with an empty text, or failure with the translated server error.
    virtual void OnChangePasswordReply(bool success, const QString& text) = 0;
    // The password-change dialog, when it exists, is marked as changed.
    virtual void MarkPasswordChanged() = 0;

    // ---- agent groups ----------------------------------------------------------------------
    // The agent-group answer (1017) for the agent-group dialog, when it exists.
    virtual void OnAgentGroupReply(TBizUnpacker& unpacker, bool failed) = 0;
};
