// Drives the account services with any sequence of requests, one a line:
//   function number|name=value|name=value...
// Whatever arrives, every answer is a success or a refusal with a number and a text, no
// page is longer than asked for, and no transfer leaves less than nothing to withdraw.
#include "SimAccountServices.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const sim::SimConfig config = [] {
        sim::SimConfig c = sim::SimConfig::loadDefault();
        c.server.tradingDate = QStringLiteral("20240902");
        c.server.billPageLines = 7;
        return c;
    }();
    qint64 now = 1725240600000;
    sim::SimBroker broker(config, [&now] { return now; });
    sim::SimAccountServices services(broker, [&now] { return now; });
    const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    int operations = 0;
    for (const QString& line : script.split(u'\n')) {
        if (++operations > 100)
            break;
        const QStringList f = line.split(u'|');
        sim::SimRow request;
        for (qsizetype i = 1; i < f.size(); ++i) {
            const qsizetype eq = f[i].indexOf(u'=');
            if (eq > 0)
                request[f[i].left(eq)] = f[i].mid(eq + 1);
        }
        now += 1000;
        const auto answer = services.answer(f[0].trimmed().toInt(), request);
        if (!answer)
            continue;
        check(answer->status.ok() ? answer->status.errorNo == 0
                                  : !answer->status.errorInfo.isEmpty() && answer->rows.empty());
        bool numbered = false;
        const int asked = request.value(QStringLiteral("request_num")).trimmed().toInt(&numbered);
        if (numbered && asked >= 1)
            check(int(answer->rows.size()) <= asked);
        for (const sim::SimAccount& a : config.accounts) {
            const auto funds = broker.funds(a.fundAccount);
            check(funds && funds->fetch >= 0);
        }
    }
    return 0;
}
