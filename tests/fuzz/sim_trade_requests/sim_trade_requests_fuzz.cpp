// Any request body, of any function number of the trade server, through its checks and
// handlers: the answer always packs, whatever the body holds. Input: one byte choosing
// the function number, one byte choosing a logged-in session or none, then the body.

#include "SimBrokerServer.h"

#include "../FuzzHarness.h"

#include <QDateTime>
#include <cstddef>
#include <cstdint>

namespace {

const int kFunctions[] = {200,  201,  404,  418,  452,  1002, 1003,   1004,   1005, 1008, 1011, 1012,
                          1013, 1016, 1017, 1051, 1052, 1053, 1056,   1057,   1058, 1059, 1060, 1063,
                          1064, 1065, 1500, 1503, 1504, 1505, 1506,   1507,   1508, 1510, 1521, 1525,
                          1527, 1528, 1532, 1533, 1534, 1535, 719001, 719022, 4242};

sim::SimBrokerServer& server() {
    ensureCoreApplication("fuzz");
    sim::SimBrokerOptions options;
    options.runMarketClock = false;
    // A fixed day, so that the seeds' check field carries the session's trading date.
    options.clock = [] { return QDateTime(QDate(2024, 9, 2), QTime(10, 0)).toMSecsSinceEpoch(); };
    static sim::SimBrokerServer s(sim::SimConfig::loadDefault(), options);
    static bool once = [] {
        sim::TradeSession session;
        session.connectionId = 1;
        session.busLoginName = QStringLiteral("80001_H_1");
        session.fundAccount = QStringLiteral("80001");
        session.initDate = s.broker().tradingDate();
        s.trade().sessions().open(session);
        return true;
    }();
    (void)once;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    sim::SimBrokerServer& s = server();
    const int fn = kFunctions[data[0] % (sizeof kFunctions / sizeof kFunctions[0])];
    const int connection = data[1] % 2 == 0 ? 1 : 2;
    const QByteArray body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const sim::AnswerBody answer = s.trade().answer(connection, QStringLiteral("80001_H_1"), fn, body);
    (void)answer.pack(1);
    return 0;
}
