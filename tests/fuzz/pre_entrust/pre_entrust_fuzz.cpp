// Runs every parked-order operation on an arbitrary PreEntrust.xml.
#include "foundation/uPreEntrust.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// Writes the input to one path reused by every run, then lists, reads, updates, adds and lists
// again there, so each call meets whatever the earlier ones left in the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const TPreEntrustStore store;
    const QString file = dir.filePath("PreEntrust.xml");
    {
        // This scope closes the file, flushing its buffer, before the store gets the path;
        // WriteOnly truncates, so nothing of a longer earlier input remains.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    (void)store.LoadPreEntrustList(file, QStringLiteral(",0,"));
    (void)store.ReadPreEntrust(file, QStringLiteral("1"));
    (void)store.SetPreEntrustStatus(file, QStringLiteral("1"), -1);
    TPreEntrustOrder order;
    order.ContractCode = QStringLiteral("cu2401");
    (void)store.AddPreEntrust(file, order, QStringLiteral("09:30:00"));
    (void)store.LoadPreEntrustList(file, QString());
    return 0;
}
