#pragma once
// The column reader over the bytes a biz unpack fuzz target was given: it refuses where the
// packet's reader refused, and gives every value and byte view the typed cursor gives over
// the reader's first dataset (read afresh here, in place, from the same bytes).

#include "foundation/BizColumnReader.h"
#include "foundation/BizPacketImpl.h"

#include <cstdlib>
#include <optional>

inline void checkColumnReader(BizUnpackerBase& fresh, biz_plain::Version version, QByteArrayView body) {
    bool refused = false;
    try {
        fresh.OpenInPlace(body);
    } catch (const BizOpenFail&) {
        refused = true;
    }
    BizColumnReader columns(version);
    const BizCursor cursor(fresh);
    struct Read {
        int column;
        int field;
        int decimals; // -2: whole number, -3: bytes
    };
    std::vector<Read> reads;
    for (int f = 0; f < cursor.FieldCount() && f < 16; ++f) {
        const QString name = fresh.GetField(f)->GetName();
        const int field = cursor.Column(name);
        reads.push_back({columns.AddInt(name), field, -2});
        reads.push_back({columns.AddBytes(name), field, -3});
        for (int decimals : {0, 2, 3, 8})
            reads.push_back({columns.AddUnits(name, decimals), field, decimals});
    }
    reads.push_back({columns.AddInt(QStringLiteral("\x01none")), -1, -2});
    try {
        columns.Open(body);
    } catch (const BizOpenFail&) {
        if (!refused || columns.RowCount() != 0)
            std::abort();
        return;
    }
    if (refused || columns.RowCount() != cursor.RowCount() || columns.FieldCount() != cursor.FieldCount())
        std::abort();
    BizCursor rows(fresh);
    int read = 0;
    while (const int n = columns.ReadBlock()) {
        if (columns.BlockFirstRow() != read)
            std::abort();
        for (int i = 0; i < n; ++i, rows.Next()) {
            for (const Read& r : reads) {
                const QByteArrayView expected = rows.Bytes(r.field);
                const QByteArrayView got = columns.Bytes(r.column, i);
                if (got.size() != expected.size() || (got.size() > 0 && got.data() != expected.data()))
                    std::abort();
                const std::optional<std::int64_t> value = r.decimals == -2   ? rows.Int(r.field)
                                                          : r.decimals >= 0 ? rows.Units(r.field, r.decimals)
                                                                            : std::nullopt;
                if (columns.Value(r.column, i) != value)
                    std::abort();
            }
        }
        read += n;
    }
    if (read != cursor.RowCount())
        std::abort();
}
