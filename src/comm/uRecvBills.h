#pragma once
// Settlement bills: the bill text (1521, in pages or in one plain answer) and the bill
// confirmation (1008). GUI thread only.

class IAccountServiceSink;
class Session;
class TProcessRecvData;
struct TReplyAnswer;

class TRecvBills {
public:
    TRecvBills(TProcessRecvData& processor, Session& session, IAccountServiceSink& sink);
    ~TRecvBills();
    TRecvBills(const TRecvBills&) = delete;
    TRecvBills& operator=(const TRecvBills&) = delete;

    void RecvQueryBill(TReplyAnswer& answer);
    void RecvConfirmBill(TReplyAnswer& answer);

private:
    void endBill(TReplyAnswer& answer);

    TProcessRecvData& processor_;
    Session& session_;
    IAccountServiceSink& sink_;
};
