// Drives the trading core with any sequence of requests, one a line, fields split by "|":
//   P|account|code|bs|kp|price|amount|hedge   place an order
//   C|account|entrust_no                       cancel
//   A|account                                  cancel all
//   T|milliseconds                             let the market move
// Whatever arrives, the books stay consistent: nothing held below zero, no order filled or
// withdrawn beyond its amount, no position closable beyond what it holds.
#include "SimBroker.h"

#include <QList>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

void checkBooks(const sim::SimBroker& broker) {
    for (const sim::SimAccount& account : broker.config().accounts) {
        const auto funds = broker.funds(account.fundAccount);
        check(funds && funds->frozen >= 0 && funds->fees >= 0 && funds->margin >= 0);
        for (const sim::SimPositionRow& p : broker.positions(account.fundAccount)) {
            check(p.realAmount > 0 && p.enableAmount >= 0 && p.enableAmount <= p.realAmount);
            check(p.todayOpenAmount >= 0 && p.todayOpenAmount <= p.todayAmount &&
                  p.todayAmount <= p.realAmount);
        }
        for (const sim::SimOrder& o : broker.orders(account.fundAccount)) {
            check(o.businessAmount + o.withdrawAmount <= o.entrustAmount && o.heldMoney >= 0);
            check(o.resting() == (o.businessAmount + o.withdrawAmount < o.entrustAmount));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const sim::SimConfig config = sim::SimConfig::loadDefault();
    qint64 now = 1725240600000;
    sim::SimBroker broker(config, [&now] { return now; });
    const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    int operations = 0;
    for (const QString& line : script.split(u'\n')) {
        if (++operations > 200)
            break;
        const QStringList f = line.split(u'|');
        const QString op = f.value(0).trimmed();
        if (op == QLatin1String("P") && f.size() >= 8) {
            broker.placeOrder({f[1], {}, f[2], f[3], f[4], f[5], f[6], f[7]});
        } else if (op == QLatin1String("C") && f.size() >= 3) {
            broker.cancelOrder(f[1], f[2].toInt());
        } else if (op == QLatin1String("A") && f.size() >= 2) {
            broker.cancelAll(f[1]);
        } else if (op == QLatin1String("T") && f.size() >= 2) {
            now += qBound(0, f[1].toInt(), 3'600'000);
            broker.tick(now);
        }
        checkBooks(broker);
    }
    broker.takeEvents();
    return 0;
}
