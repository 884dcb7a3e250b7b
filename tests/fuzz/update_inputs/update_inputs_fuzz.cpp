// What the updater reads from its peers: update.txt, the update service's list text and its
// packet stream (with the list's expansion and unscrambling). The first byte picks the reader.

#include "UpdateList.h"
#include "UpdatePacket.h"
#include "foundation/uSDK.h"
#include "platform/Gbk.h"
#include "platform/pakz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        if (const auto list = updrift::ParseUpdateList(gbk::decode(input)))
            for (const updrift::TUpdate& entry : *list)
                (void)updrift::ConfinedZzipName(entry.FileName);
        break;
    case 1:
        for (const updrift::TUpdate& entry : updrift::ParseServiceList(gbk::decode(input)))
            (void)updrift::ConfinedZzipName(entry.FileName);
        break;
    default: {
        updrift::UpdatePacketReader reader;
        reader.append(input);
        updrift::UpdatePacket packet;
        while (reader.next(packet) == updrift::UpdatePacketReader::Result::Packet) {
            const pakz::Expanded expanded = pakz::UnCompress(packet.payload, 1 << 16);
            if (expanded.ok())
                (void)TToolKit::UnscrambleBytes(expanded.bytes);
        }
    }
    }
    return 0;
}
