#pragma once
// The order-hint texts of pushed order and deal returns. The caller reads the fields from
// the record; every label passes the dictionary-word translation; field texts are trimmed.

#include <QString>
#include <cstdint>
#include <functional>

// Translates a trading word (a dictionary word of the interface translation).
using WordTranslator = std::function<QString(const QString& word)>;

struct EntrustReturnTextFields {
    std::int32_t EntrustNo = 0;
    char EntrustStatus = 0;
    QString LocalNo;
    std::int32_t WithdrawAmount = 0;
};

struct BusinessReturnTextFields {
    std::int32_t EntrustNo = 0;
    std::int32_t FundAccount = 0;
    QString ContractCode;
    QString BsName;    // buy/sell name as the record carries it; translated here
    QString KpName;    // open/close name; translated here
    QString PriceText; // the deal price already formatted for the contract
    double BusinessAmount = 0;
    QString LocalNo;
    QString HedgeName; // translated here
    QString BusinessNo;
};

// recvTime is the queue time text "HH:MM:SS ZZZ ->". Statuses "2", "3" to "6", "9" and "D"
// give a text; any other status gives an empty text (the return is still applied).
QString EntrustReturnText(const QString& recvTime, const EntrustReturnTextFields& fields,
                          const WordTranslator& translate = {});
QString BusinessReturnText(const QString& recvTime, const BusinessReturnTextFields& fields,
                           const WordTranslator& translate = {});

// A number as a general number, without trailing zeros ("2", "1.5"); locale-free.
QString GeneralNumberText(double value);
