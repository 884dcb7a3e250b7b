// Any configuration file either loads into a configuration whose contracts keep their
// invariants (limits around the settlement price, all on the price step) or is refused
// with a message; it never crashes the simulated brokerage.
#include "SimConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString error;
    const auto config = sim::SimConfig::load(path, &error);
    if (!config) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    for (const sim::SimContract& k : config->contracts) {
        if (k.priceStep <= 0 || k.upLimit % k.priceStep || k.downLimit % k.priceStep ||
            k.downLimit > k.preSettle || k.preSettle > k.upLimit)
            std::abort();
    }
    for (const sim::SimCombination& c : config->combinations)
        if (!config->contract(c.leg1) || !config->contract(c.leg2))
            std::abort();
    return 0;
}
