// Any body given to the version-2 reader opens or leaves no dataset, without an exception; the
// datasets it keeps can be walked and read in every direction.
#include "foundation/BizPacket2Impl.h"

#include "../UnpackerWalk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBiz2Unpacker u;
    u.Open(data, static_cast<int>(size));
    walkEveryWay(u);
    return 0;
}
