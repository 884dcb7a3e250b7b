// Any body given to the version-1 reader either opens or fails with "Open fail"; the
// datasets it keeps can be walked and read in every direction; the column reader reads as
// the cursor does.
#include "foundation/BizPacketImpl.h"

#include "../ColumnReaderCheck.h"
#include "../UnpackerWalk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBiz1Unpacker u;
    try {
        u.Open(data, static_cast<int>(size));
    } catch (const BizOpenFail&) {
    }
    walkEveryWay(u);
    TBiz1Unpacker fresh;
    checkColumnReader(fresh, biz_plain::Version::V1,
                      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
