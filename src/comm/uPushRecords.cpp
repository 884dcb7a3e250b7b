/*
 * Turns raw push values into fixed-size records. Four readers go straight to the shared template;
 * the condition reader assembles its record from three integers and a byte block.
 */
#include "uPushRecords.h"

#include <algorithm>

THqRecord readHqRecord(QByteArrayView raw) {
    return readPushRecord<THqRecord>(raw);
}

TArbiHqRecord readArbiHqRecord(QByteArrayView raw) {
    return readPushRecord<TArbiHqRecord>(raw);
}

TEntrustReturn readEntrustReturn(QByteArrayView raw) {
    return readPushRecord<TEntrustReturn>(raw);
}

TBusinessReturn readBusinessReturn(QByteArrayView raw) {
    return readPushRecord<TBusinessReturn>(raw);
}

TConditionRecord readConditionRecord(std::int32_t type, std::int32_t dataType, std::int32_t conditionSysNo,
                                     QByteArrayView rawData) {
    TConditionRecord record;
    // Clears padding and the tail of RawData too, since recordBytes hands on the whole object.
    std::memset(&record, 0, sizeof record);
    record.Type = type;
    record.DataType = dataType;
    record.ConditionSysNo = conditionSysNo;
    // A value that fills RawData leaves no closing zero, so read it by width.
    const auto taken =
        std::min<std::size_t>(std::size_t(std::max<qsizetype>(rawData.size(), 0)), sizeof record.RawData);
    if (taken > 0)
        std::memcpy(record.RawData, rawData.data(), taken);
    return record;
}
