// Bus input from the network: a serialized message, and a byte stream cut into frames with
// the handshake payloads decoded. Nothing may read past the input; a message that parses
// serializes back to the same bytes (one encoding per message).

#include "EsbMessage.h"
#include "Wire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto message = std::make_unique<k3sdk::EsbMessage>();
    if (message->ParseBuffer(data, int(size))) {
        int len = 0;
        const char* back = message->GetBuffer(&len);
        if (std::size_t(len) != size || std::memcmp(back, data, size) != 0)
            std::abort();
        for (int tag : {3, 5, 7, 8, 10, 12, 20, 53, 54}) {
            k3sdk::IESBMessageItem* item = message->GetItem(tag);
            int raw = 0;
            (void)item->GetInt();
            (void)std::strlen(item->GetString());
            (void)item->GetRaw(&raw);
        }
    }

    using namespace k3sdk::wire;
    FrameReader reader;
    reader.append(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    FrameType type;
    QByteArrayView payload;
    while (reader.next(type, payload) == FrameReader::Result::Frame) {
        (void)decodeHello(payload);
        (void)decodeRefusal(payload);
    }
    return 0;
}
