#pragma once
// Walks every dataset an unpacker holds in every direction and reads each field in every
// form: what the biz unpack fuzz targets ask of any body, whichever version opened it.

#include "foundation/BizPacket.h"

#include <cstdlib>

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
        u.MoveBy(-3);
        u.MoveTo(u.GetRecordCount() / 2);
        u.Last();
        u.Prior();
        if (u.GetRecordCount() > 0 && (u.RecNo() < 0 || u.RecNo() >= u.GetRecordCount()))
            std::abort();
    }
}
