#pragma once
// The account-service answers: transfer banks (452), transfers and bank balance (1011,
// 1013), transfer records (1012), floor fund (1534), fund-password check (1056),
// appointments (1051, 1052, 1053, 1525, 1527), password change (201), reserved phrase
// (1057) and agent groups (1063, 1064, 1065). GUI thread only.

class IAccountRequests;
class IAccountServiceSink;
class Session;
class TProcessRecvData;
struct TReplyAnswer;

class TRecvAccount {
public:
    // A page of transfer records holds this many rows; a shorter page is the last.
    static constexpr int kTransferPageRows = 500;

    TRecvAccount(TProcessRecvData& processor, Session& session, IAccountServiceSink& sink,
                 IAccountRequests& requests);
    ~TRecvAccount();
    TRecvAccount(const TRecvAccount&) = delete;
    TRecvAccount& operator=(const TRecvAccount&) = delete;

    void RecvQueryTransferAccounts(TReplyAnswer& answer);
    void RecvBankTransfer(TReplyAnswer& answer);
    void RecvQueryBankBalance(TReplyAnswer& answer);
    void RecvQueryTransfers(TReplyAnswer& answer);
    void RecvQueryFloorFund(TReplyAnswer& answer);
    void RecvCheckFundPass(TReplyAnswer& answer);
    void RecvRegisterAppointment(TReplyAnswer& answer);
    void RecvDrawAppointment(TReplyAnswer& answer);
    void RecvCancelAppointment(TReplyAnswer& answer);
    void RecvQueryAppointments(TReplyAnswer& answer);
    void RecvQueryAppointmentBanks(TReplyAnswer& answer);
    void RecvChangePass(TReplyAnswer& answer);
    void RecvSetIdentityInfo(TReplyAnswer& answer);
    // 1063, 1064 and 1065.
    void RecvAgentGroupChange(TReplyAnswer& answer);

private:
    void transferDone(TReplyAnswer& answer);
    // Posts an appointment result code when the dialog exists.
    void postAppointmentResult(int code);

    TProcessRecvData& processor_;
    Session& session_;
    IAccountServiceSink& sink_;
    IAccountRequests& requests_;
};
