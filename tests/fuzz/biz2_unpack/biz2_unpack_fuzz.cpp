// Any body given to the version-2 reader opens or leaves no dataset, without an exception; the
// datasets it keeps can be walked and read in every direction.
#include "foundation/BizPacket2Impl.h"

#include <cstdint>
#include <cstdlib>

namespace {

void walk(TBizUnpacker& u) {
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBiz2Unpacker u;
    u.Open(data, static_cast<int>(size));
    walk(u);
    return 0;
}
