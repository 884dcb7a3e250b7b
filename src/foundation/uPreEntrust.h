#pragma once
// The parked-order store: orders (预埋委托) that the user prepares to send later, kept in
// the account's PreEntrust.xml. The file holds only the current day; every operation first
// deletes a file last written on another day, so orders parked yesterday can never be read
// back, listed or marked as if they were today's. No operation reports an error: a missing
// file, a foreign root or a failed read or write gives the negative result and changes
// nothing on disk.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pugi {
class xml_node;
}

// The order fields a parked order keeps (the texts of the order record).
struct TPreEntrustOrder {
    QString ContractCode;
    QString EntrustBS;
    QString FuturesDirection;
    QString Price;
    QString Amount;
    QString HedgeType;
    QString UpLimitPrice;
    QString DownLimitPrice;
    QString FuturesAccount;
};

class TPreEntrustStore {
public:
    // Today's local date; tests pass a fixed one.
    using Clock = std::function<QDate()>;

    explicit TPreEntrustStore(Clock today = {});

    // Appends the order with status 0; answers its id ("1", "2" ...) or empty on failure.
    QString AddPreEntrust(const QString& fileName, const TPreEntrustOrder& order, const QString& time) const;

    // The last entry with this id, or nothing.
    std::optional<TPreEntrustOrder> ReadPreEntrust(const QString& fileName, const QString& id) const;

    // Lines "id;code;bs;kp;price;amount;hedge;time;futures_account;status;", newest first.
    // With a filter such as ",0," only entries whose ",status," occurs in it are listed.
    QStringList LoadPreEntrustList(const QString& fileName, const QString& statusFilter) const;

    // Sets the status of the last entry with this id (-1: deleted or sent).
    bool SetPreEntrustStatus(const QString& fileName, const QString& id, int status) const;

    // Rewrites side, open/close, price and amount of the last entry with this id (the codes
    // as stored: bs "1"/"2", kp "1"/"2"/"4"/"6"); every other attribute stays as it was.
    bool UpdatePreEntrust(const QString& fileName, const QString& id, const QString& bs, const QString& kp,
                          const QString& price, const QString& amount) const;

private:
    // False when a file of another day is still there.
    bool dropStaleFile(const QString& fileName) const;
    // Loads today's file, changes the last entry with this id and writes the file back.
    bool changeLastEntry(const QString& fileName, const QString& id,
                         const std::function<void(pugi::xml_node&)>& change) const;

    Clock m_today;
};
