#pragma once
// Walks every dataset an unpacker holds in every direction and reads each field in every
// form: what the biz unpack fuzz targets ask of any body, whichever version opened it.

#include "foundation/BizCursor.h"
#include "foundation/BizPacket.h"
#include "foundation/BizValue.h"

#include <cstdlib>
#include <optional>

inline void walkEveryWay(TBizUnpacker& u) {
    for (int d = 0; d < u.GetDatasetCount(); ++d) {
        u.SelectDataset(d);
        const int fields = u.GetFieldCount();
        // Rows without fields cost no bytes; a few hundred show the cursor at work.
        int rows = 0;
        for (u.First(); !u.Eof() && rows < 300; u.Next(), ++rows) {
            for (int f = 0; f < fields; ++f) {
                TBizField* field = u.GetField(f);
                (void)field->AsString();
                (void)field->AsInt64();
                (void)field->AsDouble();
                (void)field->GetValue();
                if (u.GetField(field->GetName())->GetIndex() > f)
                    std::abort(); // a name finds its first field
            }
        }
        // The typed reading of the same cells: never a byte outside the cell, and the same
        // bytes the field gives in place.
        BizCursor cells(u);
        if (cells.FieldCount() != fields)
            std::abort();
        u.First();
        for (int r = 0; !cells.AtEnd() && r < 300; cells.Next(), u.Next(), ++r) {
            for (int f = -1; f <= fields; ++f) {
                const QByteArrayView bytes = cells.Bytes(f);
                // The numbers read a word at a time are those of the byte-wise rules.
                std::int64_t v = 0;
                const bool isInt = cells.Has(f) && biz_text::parseInt64(bytes, v);
                if (cells.Int(f) != (isInt ? std::optional<std::int64_t>(v) : std::nullopt))
                    std::abort();
                for (int decimals : {0, 2, 3, 8}) {
                    const bool isUnits = cells.Has(f) && biz_text::parseUnits(bytes, decimals, v);
                    if (cells.Units(f, decimals) != (isUnits ? std::optional<std::int64_t>(v) : std::nullopt))
                        std::abort();
                }
                (void)cells.Text(f);
                QByteArrayView inPlace;
                if (f >= 0 && f < fields && u.GetField(f)->ViewCellBytes(inPlace) &&
                    (inPlace.size() != bytes.size() || (bytes.size() > 0 && inPlace.data() != bytes.data())))
                    std::abort();
            }
        }
        u.MoveBy(-3);
        u.MoveTo(u.GetRecordCount() / 2);
        u.Last();
        u.Prior();
        if (u.GetRecordCount() > 0 && (u.RecNo() < 0 || u.RecNo() >= u.GetRecordCount()))
            std::abort();
    }
}
