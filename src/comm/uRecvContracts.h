#pragma once
// Answers about contracts: the contract list (1510) with BailInfo.csv, the combination
// contracts of one exchange (1533) with FnAC.dat, the contract check (1002) and the
// price check (1003) with their routing to the order windows.

#include "comm/uTradeAnswerContext.h"

struct TContractCheckAnswer;
struct TReplyAnswer;
class TBizUnpacker;

class TRecvContracts {
public:
    static void Register(TProcessRecvData& replies, const TTradeAnswerContext& context);

    static void RecvQueryBailInfo(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvQueryArbiContracts(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvCheckContract(const TTradeAnswerContext& c, TReplyAnswer& answer);
    static void RecvCheckEntrustPrice(const TTradeAnswerContext& c, TReplyAnswer& answer);

    // The contract-check fields of the answer's current row.
    static TContractCheckAnswer ReadContractCheck(TBizUnpacker& answer);
};
