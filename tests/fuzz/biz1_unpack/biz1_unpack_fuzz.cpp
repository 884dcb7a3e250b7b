// Any body given to the version-1 reader either opens or fails with "Open fail"; the
// datasets it keeps can be walked and read in every direction.
#include "foundation/BizPacketImpl.h"

#include "../UnpackerWalk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBiz1Unpacker u;
    try {
        u.Open(data, static_cast<int>(size));
    } catch (const BizOpenFail&) {
    }
    walkEveryWay(u);
    return 0;
}
