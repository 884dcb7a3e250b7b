// Any body given to the version-2 reader opens or leaves no dataset, without an exception; the
// datasets it keeps can be walked and read in every direction; the column reader reads as the
// cursor does.
#include "foundation/BizPacket2Impl.h"

#include "../ColumnReaderCheck.h"
#include "../UnpackerWalk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBiz2Unpacker u;
    u.Open(data, static_cast<int>(size));
    walkEveryWay(u);
    TBiz2Unpacker fresh;
    checkColumnReader(fresh, biz_plain::Version::V2,
                      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
