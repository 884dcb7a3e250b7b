/*
 * Pins down the byte layout of update packets and the way a stream is cut back into them.
 * EncodePacket is held against handwritten bytes and the simulated service's own encoder, so both
 * sides agree. UpdatePacketReader takes bytes through append and is asked through next until it
 * reports something other than a packet.
 */
#include "uMyTcpComm.h"

#include "UpdateService.h"

#include <gtest/gtest.h>

using namespace updrift;

namespace {

// Header worked out by hand: "corvane", 19003 = 0x4A3B little-endian, length 3, "1".
TEST(UpdatePacket, GoldenBytes) {
    // The literal is split because "1abc" would otherwise continue the hex escape. The length 15
    // is explicit, as the zero byte would end the string.
    const QByteArray expected("corvane\x3B\x4A\x03\x00"
                              "1abc",
                              15);
    EXPECT_EQ(EncodePacket(kFuncFile, "abc", true), expected);
    EXPECT_EQ(sim::encodeUpdatePacket(19003, "abc", true), expected);
    // Here 19002 is 0x4A3A, the length 256 is stored as 00 01, and "0" marks a packet that is not
    // the last.
    const QByteArray fragment("corvane\x3A\x4A\x00\x01"
                              "0",
                              12);
    EXPECT_EQ(EncodePacket(kFuncFileList, QByteArray(256, 'x'), false).left(12), fragment);
}

} // namespace

namespace {

// Every way of cutting two packets into reads gives the same two packets.
TEST(UpdatePacketReader, JoinsPacketsAcrossAnyCut) {
    const QByteArray stream = EncodePacket(kFuncFile, "abc", false) + EncodePacket(kFuncFile, "", true);
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        UpdatePacketReader reader;
        QList<UpdatePacket> packets;
        UpdatePacket packet;
        for (QByteArrayView part : {QByteArrayView(stream).first(cut), QByteArrayView(stream).sliced(cut)}) {
            reader.append(part);
            UpdatePacketReader::Result r;
            // One read can hold both packets, so next is called until it runs dry.
            while ((r = reader.next(packet)) == UpdatePacketReader::Result::Packet)
                packets.append(packet);
            ASSERT_EQ(r, UpdatePacketReader::Result::NeedMore) << cut;
        }
        ASSERT_EQ(packets.size(), 2) << cut;
        EXPECT_EQ(packets[0].payload, "abc");
        EXPECT_FALSE(packets[0].last);
        EXPECT_EQ(packets[1].function, kFuncFile);
        EXPECT_TRUE(packets[1].payload.isEmpty());
        EXPECT_TRUE(packets[1].last);
    }
}

TEST(UpdatePacketReader, RefusesWhatIsNoPacket) {
    // A wrong byte is refused at once, without waiting for a full header.
    for (const QByteArray& bytes : {QByteArray("x"), QByteArray("corvanX"),
                                    QByteArray("HTTP/1.1 200 OK\r\n\r\n"), QByteArray("corvan\0", 7)}) {
        UpdatePacketReader reader;
        reader.append(bytes);
        UpdatePacket packet;
        EXPECT_EQ(reader.next(packet), UpdatePacketReader::Result::Garbage) << bytes.toStdString();
    }
}

} // namespace
