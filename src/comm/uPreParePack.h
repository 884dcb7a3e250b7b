#pragma once
// The request builders: one class operation per request, which takes an empty packer and
// the request's inputs, declares the request's fields in their fixed order with kinds and
// widths, sets the values and closes the packet. The senders choose the packer (version 1
// for the trade channel, version 2 for the push channel and terminal authentication),
// call a builder, send the bytes. The builders keep no state; they read the logged-in
// user's state from the session.
//
// One-record builders take (packer, input record, session); further inputs follow the
// record. Builders that answer bool leave the packer untouched when they answer false.

#include "comm/OperatorRecords.h"
#include "comm/uReqParams.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>

class Session;
class TBizPacker;

// A request the builder will not pack because a value would travel as something the user
// did not ask for (an unreadable price packed as 0 is a market order). Nothing is packed;
// the sender shows what() to the user instead of sending.
class RequestRefused : public std::runtime_error {
public:
    enum class Reason {
        InvalidPrice,  // empty, not a number, above 99999999, or more decimals than the field carries
        InvalidAmount, // empty or not a whole number of lots
    };
    RequestRefused(Reason reason, const QString& message);
    Reason reason() const { return reason_; }
    QString message() const; // what() as QString

private:
    Reason reason_;
};

class TPreParePack {
public:
    // ---- version 1: trade channel ----
    static void PackLogin(TBizPacker& packer, const TLoginInfo& input, const Session& session);
    static void PackChangeFundPass(TBizPacker& packer, const TChangePassReqParam& input,
                                   const Session& session);
    static void PackChangeTradePass(TBizPacker& packer, const TChangePassReqParam& input,
                                    const Session& session);
    static void PackQueryCurrent(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryHisTransfer(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryTransferAccounts(TBizPacker& packer, const TLoginInfo& input,
                                          const Session& session);
    static void PackCheckContract(TBizPacker& packer, const TEntrustReqParam& input, const Session& session);
    // Throws RequestRefused for a price that is not a number.
    static void PackCheckEntrustPrice(TBizPacker& packer, const TEntrustReqParam& input,
                                      const Session& session);
    // Throws RequestRefused for a price that is not a number or an amount that is not a
    // whole number of lots. "0" stays the market price where the caller meant it.
    static void PackEntrust(TBizPacker& packer, const TEntrustReqParam& input, const Session& session);
    static void PackWithdraw(TBizPacker& packer, const TEntrustReqParam& input, const Session& session);
    static void PackConfirmBill(TBizPacker& packer, const TConfirmBillReqParam& input,
                                const Session& session);
    static void PackBankTransfer(TBizPacker& packer, const TBankReqParam& input, const Session& session);
    static void PackQueryTransfers(TBizPacker& packer, const TLoginInfo& input, const Session& session,
                                   const QString& positionStr);
    static void PackQueryBankBalance(TBizPacker& packer, const TBankReqParam& input, const Session& session);
    static void PackQuerySysMsg(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryAgentGroup(TBizPacker& packer, const Session& session);
    static void PackRegisterAppointment(TBizPacker& packer, const TAppointmentReqParam& input,
                                        const Session& session);
    static void PackDrawAppointment(TBizPacker& packer, const TAppointmentReqParam& input,
                                    const Session& session);
    static void PackCancelAppointment(TBizPacker& packer, const TAppointmentReqParam& input,
                                      const Session& session);
    static void PackCheckFundPass(TBizPacker& packer, const TReqHeader& input, const Session& session);
    static void PackSetIdentityInfo(TBizPacker& packer, const TIdentityInfoReqParam& input,
                                    const Session& session);
    static void PackCheckGroupAccount(TBizPacker& packer, const Session& session, const QString& account,
                                      const QString& password, const QString& groupPassword, int groupNo);
    static void PackWithdrawAll(TBizPacker& packer, const Session& session);
    static void PackTerminalInfo(TBizPacker& packer, const Session& session, QChar kind, QChar login,
                                 const QString& remark);
    static void PackSetAgentGroup(TBizPacker& packer, const Session& session, int groupNo,
                                  const QString& groupName, int action);
    static void PackAddGroupAccount(TBizPacker& packer, const Session& session, int groupNo,
                                    const QString& account, const QString& remark);
    static void PackDeleteGroupAccount(TBizPacker& packer, const Session& session, int groupNo,
                                       const QString& account);
    static void PackQueryTradeCode(TBizPacker& packer, const TLoginInfo& input, const Session& session);
    static void PackQueryHold(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryEntrust(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryEntrustFetch(TBizPacker& packer, const TQueryReqParam& input,
                                      const Session& session);
    static void PackQueryHisEntrust(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryBusiness(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryHisBusiness(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryFund(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryBailInfo(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryBill(TBizPacker& packer, const TQueryReqParam& input, const Session& session);
    static void PackQueryAppointments(TBizPacker& packer, const TAppointmentReqParam& input,
                                      const Session& session);
    static void PackQueryAppointmentBanks(TBizPacker& packer, const TLoginInfo& input,
                                          const Session& session);
    static void PackQueryExchangeTime(TBizPacker& packer, const TLoginInfo& input, const Session& session);
    static void PackQueryCfmmcKey(TBizPacker& packer, const TLoginInfo& input, const Session& session);
    static void PackQueryArbiContracts(TBizPacker& packer, const TQueryReqParam& input,
                                       const Session& session);
    static void PackQueryIdentityInfo(TBizPacker& packer, const TLoginInfo& input, const Session& session);
    static void PackUnifiedAuth(TBizPacker& packer, const TLoginInfo& input, const Session& session);

    // ---- version 2: push channel and terminal authentication ----
    static void PackSubscribeAccount(TBizPacker& packer, const QString& account, const QString& branchNo);
    // Items "account;branch". False (nothing packed) for an empty list.
    static bool PackSubscribeAccounts(TBizPacker& packer, const QStringList& items);
    static void PackSubscribeSysMsg(TBizPacker& packer, const QString& account, const QString& branchNo);
    static void PackSubscribeCondition(TBizPacker& packer, const QString& account, const QString& branchNo);
    // Sub-type 16 (single contracts) or 18 (combinations); false and nothing packed for any
    // other sub-type or an empty list.
    static bool PackSubscribeQuotes(TBizPacker& packer, const QStringList& codes, int subType);
    static void PackSubscribeQuote(TBizPacker& packer, const QString& code, int subType);
    // False and nothing packed for an empty list.
    static bool PackQueryQuotes(TBizPacker& packer, const QStringList& codes);
    static bool PackQueryArbiQuotes(TBizPacker& packer, const QStringList& codes);
    static void PackTerminalAuth(TBizPacker& packer, const QString& authId, const TLoginInfo& input);
};

// The trading date (yyyymmdd) that a check field made at login carries, or nothing when
// the text is not such a check field.
std::optional<QString> tradingDateOfCheckField(const QString& checkField);
