#pragma once
// The account's earlier trading days: orders, deals, bank transfers and the day's closing
// figures, as the history queries (1505, 1507, 418) and the bills read them. Earlier days
// are generated from the configured seed, the same on every start, so that they end in
// the configured opening balance and positions of the trading day; days the server lives
// through are added by recordDay(). Thread-safe.

#include "SimAccountBook.h"
#include "SimAnswer.h"
#include "SimRecords.h"

#include <map>
#include <mutex>

namespace sim {

// One bank transfer or bank request of an account.
struct SimTransferRecord {
    int serialNo = 0;
    QString date; // yyyymmdd
    int time = 0; // HHMMSS
    QString transName;
    QString statusName; // "成功"
    Units amount = 0;   // as shown: never negative
    QString remark;
    QString bankNo;
    QString bankName;
};

struct SimHistoryDay {
    QString date;
    std::vector<SimOrder> orders;
    std::vector<SimDeal> deals;
    std::vector<SimTransferRecord> transfers;
    std::vector<SimPositionRow> positions; // held at the day's end
    Units openingBalance = 0;
    Units closingBalance = 0;
    Units realDrop = 0;
    Units fees = 0;
    Units deposits = 0;
    Units withdrawals = 0;
    Units margin = 0;
};

// The answer rows of a transfer record (1012, 418) and of a past order (1505) or deal (1507).
SimRow transferRow(const SimTransferRecord& record);
SimRow historyOrderRow(const SimOrder& order, const SimConfig& config);
SimRow historyDealRow(const SimDeal& deal);
// The order status name the client shows ("已成", "部撤" ...).
QString orderStatusName(QChar status);

class SimHistory {
public:
    // Generates config.server.historyDays weekdays before tradingDate for every account.
    SimHistory(const SimConfig& config, const QString& tradingDate);

    // Keeps (or replaces) a finished day of an account.
    void recordDay(const QString& fundAccount, SimHistoryDay day);
    std::optional<SimHistoryDay> day(const QString& fundAccount, const QString& date) const;
    // Days from `from` to `to` (yyyymmdd, both included), oldest first.
    std::vector<SimHistoryDay> days(const QString& fundAccount, const QString& from, const QString& to) const;

    SimAnswer queryOrders(const SimRow& request) const;    // 1505, pages of request_num (50)
    SimAnswer queryDeals(const SimRow& request) const;     // 1507
    SimAnswer queryTransfers(const SimRow& request) const; // 418

    // The weekday before `date` (yyyymmdd).
    static QString previousWeekday(const QString& date);

private:
    void generate(const SimAccount& account, const QString& tradingDate);
    SimAnswer page(const SimRow& request, bool deals) const;

    const SimConfig& config_;
    mutable std::mutex mutex_;
    std::map<QString, std::map<QString, SimHistoryDay>> days_; // account -> date -> day
};

} // namespace sim
