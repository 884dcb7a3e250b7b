/*
 * Picks the concrete packet reader from a body's first byte and the concrete writer from a version
 * number, behind the abstract classes.
 */
#include "foundation/BizPacket.h"

#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"

bool IsBiz2Body(QByteArrayView body) {
    if (body.isEmpty())
        return false;
    const auto first = static_cast<unsigned char>(body[0]);
    return first >= 0x21 && first <= 0x2F;
}

std::unique_ptr<TBizUnpacker> CreateUnpackerFor(QByteArrayView body) {
    // A first byte of 0x30 already selects version 1; nothing is parsed here.
    if (IsBiz2Body(body))
        return std::make_unique<TBiz2Unpacker>();
    return std::make_unique<TBiz1Unpacker>();
}

std::unique_ptr<TBizPacker> CreatePacker(int version) {
    if (version == 2)
        return std::make_unique<TBiz2Packer>();
    return std::make_unique<TBiz1Packer>();
}
