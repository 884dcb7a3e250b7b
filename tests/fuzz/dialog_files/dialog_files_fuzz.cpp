// The line files the preference dialogs read (DefaultAmount.csv, CommonLink.csv, the watch
// lists, the contract list) on arbitrary bytes: every line through the readers and checks
// that the dialogs apply to it.
#include "dialogs/uDialogSupport.h"
#include "dialogs/uPriceLinkDefaults.h"
#include "dialogs/ufrmCommonLink.h"
#include "dialogs/ufrmSysMsg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines =
        ParseGbkLines(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const QString& line : lines) {
        const QStringList fields = line.split(u',');
        const QString offset = fields.value(PriceLink::kOffset);
        const QString tick = fields.value(PriceLink::kTick);
        (void)PriceLink::validateRow(fields.value(PriceLink::kCode), offset, tick, lines);
        if (const auto units = PriceLink::decimalToUnits(offset))
            (void)PriceLink::unitsToDecimal(*units);
        (void)PriceLink::offsetFromTicks(tick, fields.value(PriceLink::kOffsetTicks));
        (void)PriceLink::findContractTick(lines, fields.value(1));
        (void)WebLinkOf(fields.value(1));
        (void)FormatLastLogin(fields.value(0), fields.value(1));
    }
    return 0;
}
