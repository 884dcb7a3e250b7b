#pragma once
// The packets of the update service: a 12-byte header ("corvane", function number and
// payload length as 16-bit little-endian numbers, "1" on the last fragment of an answer and
// "0" on the others) and the payload.

#include <QByteArray>
#include <QByteArrayView>

namespace updrift {

inline constexpr quint16 kFuncFileList = 19002;
inline constexpr quint16 kFuncFile = 19003;
inline constexpr int kPacketHeaderSize = 12;
// Requests are built in a buffer of 16384 bytes.
inline constexpr int kMaxRequestPayload = 16384 - kPacketHeaderSize;

QByteArray EncodePacket(quint16 function, QByteArrayView payload, bool last);

struct UpdatePacket {
    quint16 function = 0;
    bool last = false;
    QByteArray payload;
};

// Cuts packets out of the received byte stream.
class UpdatePacketReader {
public:
    enum class Result {
        NeedMore, // no whole packet buffered yet
        Packet,   // one packet taken out of the buffer
        Garbage,  // the buffer does not begin with a packet: nothing after it can be trusted
    };

    void append(QByteArrayView bytes) { buffer_.append(bytes.data(), bytes.size()); }
    Result next(UpdatePacket& packet);
    void clear() { buffer_.clear(); }

private:
    QByteArray buffer_;
};

} // namespace updrift
