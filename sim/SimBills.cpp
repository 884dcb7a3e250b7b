/*
 * Writes settlement statements as lines of text and hands them out in pages. query checks the
 * dates, has lines build the whole statement and answers with the frame asked for; nothing is kept
 * between requests, so each frame builds the text anew. lines takes past days from the history and
 * the trading day from currentDay, which brings live broker and banking data into the same shape.
 * Flows such as fees and deposits are summed over the days, while the closing balance, margin and
 * positions come from the last one.
 */
#include "SimBills.h"

#include "platform/Gbk.h"

#include <algorithm>

namespace sim {

namespace {

// Columns line up in a fixed-width font, where a Chinese character takes two places:
// widths count code page 936 bytes.
QString col(const QString& text, int width) {
    // Text wider than the column isn't cut and pushes the later columns right. At width 6, "平今"
    // counts as 4 bytes and gets 2 spaces, though it has only 2 characters.
    return text + QString(std::max<qsizetype>(0, width - gbk::byteLength(text)), u' ');
}

QString num(const QString& text, int width) {
    return QString(std::max<qsizetype>(0, width - gbk::byteLength(text)), u' ') + text;
}

QString bsName(QChar bs) {
    return bs == u'1' ? QStringLiteral("买") : QStringLiteral("卖");
}

QString kpName(QChar kp) {
    // Any code other than '1' and '4' reads as a plain close.
    return kp == u'1' ? QStringLiteral("开") : kp == u'4' ? QStringLiteral("平今") : QStringLiteral("平");
}

QString hedgeName(QChar hedge) {
    return hedge == u'1' ? QStringLiteral("套保") : QStringLiteral("投机");
}

const QString kRule = QString(100, u'-');

} // namespace

SimBills::SimBills(SimBroker& broker, const SimHistory& history, const SimBanking& banking)
    : broker_(broker), history_(history), banking_(banking) {}

SimHistoryDay SimBills::currentDay(const QString& fundAccount) const {
    SimHistoryDay day;
    day.date = broker_.tradingDate();
    day.orders = broker_.orders(fundAccount);
    day.deals = broker_.deals(fundAccount);
    day.transfers = banking_.todaysTransfers(fundAccount);
    day.positions = broker_.positions(fundAccount);
    if (const auto f = broker_.funds(fundAccount)) {
        day.openingBalance = f->preRights;
        day.closingBalance = f->rights;
        day.realDrop = f->realDrop;
        day.fees = f->fees;
        day.margin = f->margin;
    }
    // The direction is read from the record's name, which must match SimBanking's texts. A balance
    // query moved no money; every other name counts as a withdrawal, which takes in appointment
    // payouts with their own name.
    for (const SimTransferRecord& t : day.transfers) {
        if (t.transName == QStringLiteral("银行转期货"))
            day.deposits += t.amount;
        else if (t.transName != QStringLiteral("查询银行余额"))
            day.withdrawals += t.amount;
    }
    return day;
}

// Null both for an unknown account and for a range without any day; query answers both as a
// missing bill.
std::optional<QStringList> SimBills::lines(const QString& fundAccount, const QString& begin,
                                           const QString& end, bool monthly) const {
    const SimAccount* account = broker_.config().account(fundAccount.trimmed());
    if (!account)
        return std::nullopt;
    std::vector<SimHistoryDay> days = history_.days(account->fundAccount, begin, end);
    // The trading day itself is read live, even when a copy was recorded already.
    std::erase_if(days, [&](const SimHistoryDay& d) { return d.date == broker_.tradingDate(); });
    // With the recorded copy erased, the trading day counts once in the totals. It goes to the end
    // because the days must be in date order: the opening balance is read from the first and the
    // closing figures from the last.
    if (broker_.tradingDate() >= begin && broker_.tradingDate() <= end)
        days.push_back(currentDay(account->fundAccount));
    if (days.empty())
        return std::nullopt;

    Units realDrop = 0, fees = 0, deposits = 0, withdrawals = 0;
    for (const SimHistoryDay& d : days) {
        realDrop += d.realDrop;
        fees += d.fees;
        deposits += d.deposits;
        withdrawals += d.withdrawals;
    }
    const SimHistoryDay& last = days.back();
    QStringList out;
    out << QString(38, u' ') +
               (monthly ? QStringLiteral("交易结算单(月报)") : QStringLiteral("交易结算单(日报)"));
    out << QStringLiteral("客户号 Client ID：%1    客户名称 Client Name：%2")
               .arg(account->clientId, account->clientName);
    out << (monthly ? QStringLiteral("查询月份 Month：%1").arg(begin.left(6))
                    : QStringLiteral("日期 Date：%1").arg(begin));
    out << QString();
    out << QStringLiteral("资金状况  币种：人民币  Account Summary  Currency：CNY");
    out << kRule;
    out << col(QStringLiteral("期初结存 Balance b/f："), 30) + num(money(days.front().openingBalance), 18) +
               QStringLiteral("    ") + col(QStringLiteral("出入金 Deposit/Withdrawal："), 30) +
               num(money(deposits - withdrawals), 18);
    out << col(QStringLiteral("平仓盈亏 Realized P/L："), 30) + num(money(realDrop), 18) +
               QStringLiteral("    ") + col(QStringLiteral("手续费 Commission："), 30) + num(money(fees), 18);
    out << col(QStringLiteral("期末结存 Balance c/f："), 30) + num(money(last.closingBalance), 18) +
               QStringLiteral("    ") + col(QStringLiteral("保证金占用 Margin Occupied："), 30) +
               num(money(last.margin), 18);
    out << col(QStringLiteral("可用资金 Fund Avail.："), 30) +
               num(money(last.closingBalance - last.margin), 18);
    out << kRule;
    out << QString();

    out << QStringLiteral("出入金明细 Deposit/Withdrawal");
    out << kRule;
    out << QStringLiteral("发生日期    类型            入金            出金        说明");
    for (const SimHistoryDay& d : days)
        for (const SimTransferRecord& t : d.transfers) {
            if (t.transName == QStringLiteral("查询银行余额"))
                continue;
            const bool in = t.transName == QStringLiteral("银行转期货");
            // The amount has no sign, so the direction picks its column and the other one shows
            // 0.00.
            out << col(t.date, 12) + col(t.transName, 12) + num(in ? money(t.amount) : money(0), 16) +
                       num(in ? money(0) : money(t.amount), 16) + QStringLiteral("    ") + t.bankName;
        }
    out << kRule;
    out << QString();

    out << QStringLiteral("成交记录 Transaction Record");
    out << kRule;
    // The spacing follows the widths used in the loop below: "成交日期" takes 8 places plus 4 spaces,
    // the 12 given to initDate. Change both together.
    out << QStringLiteral(
        "成交日期    交易所  合约      买/卖  投/保  成交价          手数  开平  手续费      成交序号");
    // These count the deals listed; the fee total printed beside them is the sum of the days' own
    // fees, not of deal.fee.
    int lots = 0;
    int count = 0;
    for (const SimHistoryDay& d : days)
        for (const SimDeal& deal : d.deals) {
            lots += deal.amount;
            ++count;
            out << col(deal.initDate, 12) + col(deal.exchange, 8) + col(deal.contractCode, 10) +
                       col(bsName(deal.entrustBs), 7) + col(hedgeName(deal.hedgeType), 7) +
                       col(formatUnitsTrimmed(deal.price), 16) + num(QString::number(deal.amount), 4) +
                       QStringLiteral("  ") + col(kpName(deal.futuresDirection), 6) +
                       num(money(deal.fee), 10) + QStringLiteral("  ") + deal.businessNo;
        }
    out << kRule;
    out << QStringLiteral("共 %1 条  手数合计 %2  手续费合计 %3")
               .arg(QString::number(count), QString::number(lots), money(fees));
    out << QString();

    out << QStringLiteral("持仓汇总 Positions");
    out << kRule;
    out << QStringLiteral("合约      买/卖  投/保    持仓手数        持仓均价          保证金");
    // Only the last day's positions are listed, so a monthly statement shows what was held at its
    // end.
    for (const SimPositionRow& p : last.positions)
        out << col(p.code, 10) + col(bsName(p.bs), 7) + col(hedgeName(p.hedge), 7) +
                   num(QString::number(p.realAmount), 10) + num(formatUnitsTrimmed(p.averagePrice), 16) +
                   num(money(p.margin), 16);
    out << kRule;
    out << QString();
    out << QStringLiteral("本结算单由模拟经纪公司生成，仅供测试使用。");
    return out;
}

SimAnswer SimBills::query(const SimRow& request) const {
    const auto begin = dateField(request, "begin_date");
    const auto end = dateField(request, "end_date");
    if (!begin || !end || *begin > *end)
        return SimAnswer::failure(SimError::BadDate);
    // Any range longer than one day gets the monthly form.
    const bool monthly = *begin != *end;
    const QString account = field(request, "fund_account");
    const auto text = lines(account, *begin, *end, monthly);
    if (!text)
        return SimAnswer::failure(SimError::NoSuchBill, *begin);

    const int perPage = broker_.config().server.billPageLines;
    const int total = int(text->size());
    // Rounds up: 45 lines at 20 a page make 3 pages. Without a page size the whole statement is
    // one page.
    const int pages = perPage > 0 ? std::max(1, (total + perPage - 1) / perPage) : 1;
    // The client counts frames from 1 (its first request sends 0 + 1).
    const int frame = int(std::clamp<qint64>(intField(request, "vc_frame").value_or(1), 1, pages + 1));
    // With those 45 lines, frame 1 covers indexes 0 to 19 and frame 3 starts at 40 with 5 left.
    // Frame 4, the highest the clamp allows, starts at 60, where 45 - 60 is raised to 0 and the
    // answer succeeds without rows.
    const int from = perPage > 0 ? (frame - 1) * perPage : 0;
    const int count = perPage > 0 ? std::clamp(total - from, 0, perPage) : total;
    // Frames before the last go out as one row of joined text with the client and frame number;
    // the last goes out as one row per line, without either.
    if (frame < pages) {
        QString chunk;
        for (int i = from; i < from + count; ++i)
            chunk += text->at(i) + QStringLiteral("\r\n");
        SimRow row;
        row[QStringLiteral("l_customer_id")] = broker_.config().account(account)->clientId;
        row[QStringLiteral("check_tab_data")] = chunk;
        row[QStringLiteral("vc_frame")] = QString::number(frame);
        return SimAnswer::ok({row});
    }
    std::vector<SimRow> rows;
    for (int i = from; i < from + count; ++i) {
        SimRow row;
        row[QStringLiteral("check_tab_data")] = text->at(i);
        rows.push_back(row);
    }
    return SimAnswer::ok(std::move(rows));
}

// The broker's status is the whole answer; there are no rows.
SimAnswer SimBills::confirm(const SimRow& request) {
    return {broker_.confirmBill(field(request, "fund_account")), {}};
}

} // namespace sim
