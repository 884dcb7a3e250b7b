/*
 * Moves money between an account's banks and its futures funds and records what was done. The
 * constructor copies the configured banks with their balances; the copies change here, while the
 * futures side is held by the broker. transfer and payOut have the broker move the funds first,
 * and only on success adjust the bank's balance and add a record. mutex_ guards balances, records
 * and the serial counter: methods that use them take it, while the helpers bank and record expect
 * it to be held already.
 */
#include "SimBanking.h"

#include <QDateTime>
#include <algorithm>

namespace sim {

namespace {

// Index 0 is bank to futures, 1 futures to bank, 2 the balance query. SimBills tells records apart
// by these very texts, so a change here must be made there too.
const QString kTransName[] = {QStringLiteral("银行转期货"), QStringLiteral("期货转银行"),
                              QStringLiteral("查询银行余额")};

} // namespace

SimBanking::SimBanking(SimBroker& broker, Clock clock) : broker_(broker), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
    for (const SimAccount& a : broker_.config().accounts)
        for (const SimBank& b : a.banks)
            banks_[a.fundAccount].push_back({b, b.balance});
}

// Called under the lock. The vectors are filled only in the constructor, so the pointer stays
// valid; the balance behind it is what needs the lock.
SimBanking::Bank* SimBanking::bank(const QString& fundAccount, const QString& bankNo) {
    const auto it = banks_.find(fundAccount.trimmed());
    if (it == banks_.end())
        return nullptr;
    for (Bank& b : it->second)
        if (b.config.bankNo == bankNo.trimmed())
            return &b;
    return nullptr;
}

bool SimBanking::hasBank(const QString& fundAccount, const QString& bankNo, bool forAppointments) const {
    std::lock_guard lock(mutex_);
    const Bank* b = const_cast<SimBanking*>(this)->bank(fundAccount, bankNo);
    return b && (forAppointments ? b->config.appointment : b->config.transfer);
}

// Called under the lock. Callers pass the amount without a sign, so the direction shows only in
// transName.
void SimBanking::record(const QString& fundAccount, const Bank& bank, const QString& transName, Units amount,
                        const QString& remark) {
    const QTime t = QDateTime::fromMSecsSinceEpoch(clock_()).time();
    SimTransferRecord r;
    // This leaves nextSerial_ one ahead, which is why callers, still under the lock, read the
    // number just given as nextSerial_ - 1.
    r.serialNo = nextSerial_++;
    r.date = broker_.tradingDate();
    // Packs the time as HHMMSS in one number: 09:05:07 becomes 90507.
    r.time = t.hour() * 10000 + t.minute() * 100 + t.second();
    r.transName = transName;
    r.statusName = QStringLiteral("成功");
    r.amount = amount;
    r.remark = remark;
    r.bankNo = bank.config.bankNo;
    r.bankName = bank.config.bankName;
    records_[fundAccount.trimmed()].push_back(r);
}

SimAnswer SimBanking::banks(const SimRow& request, bool appointments) const {
    std::lock_guard lock(mutex_);
    std::vector<SimRow> rows;
    const auto it = banks_.find(field(request, "fund_account"));
    // A configured account without banks has no entry in banks_ either; it gets an empty list, and
    // only an unknown account is an error.
    if (it == banks_.end() && !broker_.config().account(field(request, "fund_account")))
        return SimAnswer::failure(SimError::NoSuchAccount);
    if (it != banks_.end()) {
        for (const Bank& b : it->second) {
            if (appointments ? !b.config.appointment : !b.config.transfer)
                continue;
            SimRow row;
            row[QStringLiteral("bank_no")] = b.config.bankNo;
            row[QStringLiteral("bank_account")] = b.config.bankAccount;
            row[QStringLiteral("bank_name")] = b.config.bankName;
            row[QStringLiteral("money_type")] = QStringLiteral("0");
            rows.push_back(row);
        }
    }
    return SimAnswer::ok(std::move(rows));
}

SimAnswer SimBanking::transferAccounts(const SimRow& request) const {
    return banks(request, false);
}

SimAnswer SimBanking::appointmentBanks(const SimRow& request) const {
    return banks(request, true);
}

// The lock is held from the balance check to the debit: of two transfers of 80.00 from a bank
// holding 100.00, the second sees 20.00 and is refused.
SimAnswer SimBanking::transfer(const SimRow& request) {
    const QString account = field(request, "fund_account");
    std::lock_guard lock(mutex_);
    Bank* b = bank(account, field(request, "bank_no"));
    if (!b || !b->config.transfer)
        return SimAnswer::failure(SimError::UnknownBank, field(request, "bank_no"));
    const QString direction = field(request, "transfer_direction");
    if (direction != QLatin1String("1") && direction != QLatin1String("2"))
        return SimAnswer::failure(SimError::BadTransferKind, direction);
    const auto amount = parseUnits(field(request, "occur_balance"));
    // Banks move whole cents.
    if (!amount || *amount <= 0 || *amount % 100 != 0)
        return SimAnswer::failure(SimError::BadTransferAmount);
    // Not checked for null: banks_ was filled from the configured accounts, so finding a bank
    // above means that the account is configured.
    const SimAccount* a = broker_.config().account(account);
    if (direction == QLatin1String("1")) {
        // Money leaves the bank: the bank's password authorises it.
        if (field(request, "bank_password") != a->bankPassword)
            return SimAnswer::failure(SimError::WrongBankPassword);
        if (b->balance < *amount)
            return SimAnswer::failure(SimError::BankBalanceShort);
        // If the broker refuses, its status is passed on with the bank balance and the records
        // untouched.
        const SimStatus status = broker_.transferFunds(account, *amount);
        if (!status.ok())
            return {status, {}};
        b->balance -= *amount;
    } else {
        if (!broker_.fundPasswordMatches(account, field(request, "fund_password")))
            return SimAnswer::failure(SimError::WrongFundPassword);
        // To the broker a withdrawal is a negative amount, sent along with the account's floor
        // fund.
        const SimStatus status = broker_.transferFunds(account, -*amount, a->floorFund);
        if (!status.ok())
            return {status, {}};
        b->balance += *amount;
    }
    record(account, *b, kTransName[direction == QLatin1String("1") ? 0 : 1], *amount, {});
    SimRow row;
    row[QStringLiteral("entrust_no")] = QString::number(nextSerial_ - 1);
    return SimAnswer::ok({row});
}

// Not const, because the answer is also filed as a record with the balance as its amount. No money
// moved, so anything that totals records must skip it by name, as SimBills does.
SimAnswer SimBanking::bankBalance(const SimRow& request) {
    const QString account = field(request, "fund_account");
    std::lock_guard lock(mutex_);
    Bank* b = bank(account, field(request, "bank_no"));
    if (!b || !b->config.transfer)
        return SimAnswer::failure(SimError::UnknownBank, field(request, "bank_no"));
    if (field(request, "bank_password") != broker_.config().account(account)->bankPassword)
        return SimAnswer::failure(SimError::WrongBankPassword);
    // The client shows the balance through the transfer records it queries next.
    record(account, *b, kTransName[2], b->balance, QStringLiteral("银行余额：") + money(b->balance));
    SimRow row;
    row[QStringLiteral("entrust_no")] = QString::number(nextSerial_ - 1);
    row[QStringLiteral("bank_no")] = b->config.bankNo;
    row[QStringLiteral("occur_balance")] = money(b->balance);
    return SimAnswer::ok({row});
}

// Takes any of the account's banks and asks for no password: the caller checks both beforehand, as
// SimAppointments does in book and draw. The amount must come in positive, since it is negated for
// the broker and added to the bank.
SimStatus SimBanking::payOut(const QString& fundAccount, const QString& bankNo, Units amount,
                             const QString& transName) {
    std::lock_guard lock(mutex_);
    Bank* b = bank(fundAccount, bankNo);
    if (!b)
        return SimStatus::failure(SimError::UnknownBank, bankNo);
    const SimAccount* a = broker_.config().account(fundAccount.trimmed());
    const SimStatus status = broker_.transferFunds(fundAccount, -amount, a ? a->floorFund : 0);
    if (!status.ok())
        return status;
    b->balance += amount;
    record(fundAccount, *b, transName, amount, {});
    return status;
}

SimAnswer SimBanking::transferRecords(const SimRow& request) const {
    std::vector<SimRow> rows;
    // todaysTransfers takes the lock itself and returns a copy, so the lock must not be held here:
    // one thread can't lock a std::mutex twice.
    for (const SimTransferRecord& r : todaysTransfers(field(request, "fund_account")))
        rows.push_back(transferRow(r));
    // 500 when absent or not a number, then held to the range: "0" gives 1 and "5000" gives 1000.
    const int size = int(std::clamp<qint64>(intField(request, "request_num").value_or(500), 1, 1000));
    return SimAnswer::ok(pageAfter(rows, field(request, "position_str"), size));
}

std::vector<SimTransferRecord> SimBanking::todaysTransfers(const QString& fundAccount) const {
    std::lock_guard lock(mutex_);
    const auto it = records_.find(fundAccount.trimmed());
    return it == records_.end() ? std::vector<SimTransferRecord>{} : it->second;
}

SimAnswer SimBanking::checkFundPassword(const SimRow& request) const {
    const QString account = field(request, "fund_account");
    if (!broker_.config().account(account))
        return SimAnswer::failure(SimError::NoSuchAccount);
    if (!broker_.fundPasswordMatches(account, field(request, "fund_password")))
        return SimAnswer::failure(SimError::WrongFundPassword);
    return SimAnswer::ok();
}

SimAnswer SimBanking::floorFund(const SimRow& request) const {
    const SimAccount* a = broker_.config().account(field(request, "fund_account"));
    if (!a)
        return SimAnswer::failure(SimError::NoSuchAccount);
    SimRow row;
    row[QStringLiteral("bk_lower_limit_out")] = money(a->floorFund);
    return SimAnswer::ok({row});
}

} // namespace sim
