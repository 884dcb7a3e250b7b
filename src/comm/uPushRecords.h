#pragma once
// The push records (quotes, combination quotes, order and deal returns, condition-order
// records) are defined once, in the public plug-in interface, since their bytes travel
// unchanged from the wire into every plug-in. Here: how the client fills them from a raw
// push value and hands their bytes on. Read their text members with gbk::fromField, which
// never looks past a member's width.

#include "QuillmarkPushRecords.h"
#include "platform/Gbk.h"

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstring>
#include <type_traits>

// Copies a raw push value into a record: at most the record's size is taken, and a shorter
// value leaves the rest of the record zero, so a truncated push never shows stale bytes.
// readPushRecordInto does the same into a record that already exists (one copy, in place).
template <class Record> void readPushRecordInto(Record& record, QByteArrayView raw) {
    static_assert(std::is_trivially_copyable_v<Record> && std::is_standard_layout_v<Record>);
    const auto taken = raw.size() < qsizetype(sizeof record) ? std::size_t(raw.size()) : sizeof record;
    if (taken > 0)
        std::memcpy(&record, raw.data(), taken);
    if (taken < sizeof record)
        std::memset(reinterpret_cast<char*>(&record) + taken, 0, sizeof record - taken);
}

template <class Record> Record readPushRecord(QByteArrayView raw) {
    Record record;
    readPushRecordInto(record, raw);
    return record;
}

// The record's bytes as they came, for hand-over to plug-ins and queues.
template <class Record> QByteArrayView recordBytes(const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record> && std::is_standard_layout_v<Record>);
    return QByteArrayView(reinterpret_cast<const char*>(&record), qsizetype(sizeof record));
}

THqRecord readHqRecord(QByteArrayView raw);
TArbiHqRecord readArbiHqRecord(QByteArrayView raw);
TEntrustReturn readEntrustReturn(QByteArrayView raw);
TBusinessReturn readBusinessReturn(QByteArrayView raw);

// The three integers come from their own row fields; raw_data fills at most 1024 bytes.
TConditionRecord readConditionRecord(std::int32_t type, std::int32_t dataType, std::int32_t conditionSysNo,
                                     QByteArrayView rawData);
