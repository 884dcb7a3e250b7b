/*
 * Checks the packet format in both directions. A packet is the seven letters corvane, a two-byte
 * code, a two-byte payload length and the payload, with both numbers low byte first. The encoding
 * tests compare exact bytes, the payload tests go through compression and scrambling, and the
 * PacketReader tests feed packets in pieces and watch its state. A reader moves from NeedMore to
 * Complete or BadMagic and takes no more bytes after that.
 */
#include "comm/SiteProtocol.h"

#include "foundation/uSDK.h"
#include "platform/pakz.h"

#include <gtest/gtest.h>

using site_protocol::PacketReader;

namespace {

TEST(SiteProtocol, HeaderGoldenBytes) {
    const std::optional<QByteArray> packet = site_protocol::encodePacket("AB");
    ASSERT_TRUE(packet);
    // 44 07 is 0x0744, or 1860, the code used when none is passed; 02 00 is the length of "AB".
    // The literal is split because A and B are hex digits and would be read into the \x00 escape.
    // The explicit 13 keeps the NUL byte from ending the array.
    EXPECT_EQ(*packet, QByteArray("corvane\x44\x07\x02\x00"
                                  "AB",
                                  13));
}

TEST(SiteProtocol, RequestTextAndPacket) {
    const QString text = site_protocol::requestText(QStringLiteral(" 8001 "), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(text, QStringLiteral("|8001|******|1.2.3.4|S"));
    EXPECT_EQ(text.size(), 22);

    // The scrambled letters worked out from the scrambler's seed and step by hand.
    const std::optional<QByteArray> packet = site_protocol::encodeRequest(text);
    ASSERT_TRUE(packet);
    // Each byte of the text becomes two letters, so 22 bytes give 44, which is the 2c in the
    // length field.
    EXPECT_EQ(*packet,
              QByteArray("corvane\x44\x07\x2c\x00", 11) + "AWEOGKAVHYEOCFFWJDDVBGGOFFIKBNGEEEBIFJAYDLBM");
}

TEST(SiteProtocol, AccountIsCutToSixteenBytes) {
    EXPECT_EQ(site_protocol::requestText(QStringLiteral("12345678901234567890"), QStringLiteral("1.0.0.0")),
              QStringLiteral("|1234567890123456|******|1.0.0.0|S"));
}

TEST(SiteProtocol, PayloadLongerThanTheLengthFieldIsRefused) {
    // The length field has two bytes, so 65535 is the largest payload and 65536 must give no
    // packet at all.
    EXPECT_TRUE(site_protocol::encodePacket(QByteArray(0xFFFF, 'x')));
    EXPECT_FALSE(site_protocol::encodePacket(QByteArray(0x10000, 'x')));
}

TEST(SiteProtocol, ExpandedAnswerIsNotCutAt2048Bytes) {
    QByteArray text;
    for (int i = 0; i < 700; ++i)
        text += "row" + QByteArray::number(i) + '#';
    // The 700 rows add up to 4790 bytes: 10 of 5, 90 of 6 and 600 of 7.
    ASSERT_GT(text.size(), 2048 * 2);
    const std::optional<QByteArray> scrambled =
        site_protocol::expandAnswerPayload(site_protocol::encodeAnswerPayload(text));
    ASSERT_TRUE(scrambled);
    EXPECT_EQ(TToolKit::UnscrambleBytes(*scrambled), text);
}

TEST(SiteProtocol, ExpandedAnswerEndsAtItsFirstNul) {
    const std::optional<QByteArray> text =
        site_protocol::expandAnswerPayload(pakz::Compress(QByteArray("ABCD\0EF", 7)));
    EXPECT_EQ(text, QByteArray("ABCD"));
}

TEST(SiteProtocol, EmptyPayloadIsAnEmptyTextAndGarbageDoesNotExpand) {
    // The empty payload must give a present but empty value; an absent one would mean failure.
    EXPECT_EQ(site_protocol::expandAnswerPayload({}), QByteArray());
    EXPECT_FALSE(site_protocol::expandAnswerPayload("not a compressed stream"));
    const QByteArray whole = pakz::Compress(QByteArray(300, 'A'));
    // A stream that lacks its last three bytes must be refused, not returned as a shorter text.
    EXPECT_FALSE(site_protocol::expandAnswerPayload(whole.first(whole.size() - 3)));
}

QByteArray samplePacket() {
    return *site_protocol::encodePacket(QByteArray("payload-bytes"), 1860);
}

TEST(SiteProtocolReader, EveryCutGivesTheSamePacket) {
    const QByteArray packet = samplePacket();
    // The cuts run from 0 to 24, the 11 header bytes plus 13 of payload, so they also fall inside
    // the magic, the code and the length.
    for (qsizetype cut = 0; cut <= packet.size(); ++cut) {
        PacketReader reader;
        EXPECT_EQ(reader.feed(QByteArrayView(packet).first(cut)), cut);
        EXPECT_EQ(reader.state(),
                  cut == packet.size() ? PacketReader::State::Complete : PacketReader::State::NeedMore)
            << cut;
        reader.feed(QByteArrayView(packet).sliced(cut));
        ASSERT_EQ(reader.state(), PacketReader::State::Complete) << cut;
        EXPECT_EQ(reader.payload(), QByteArray("payload-bytes"));
        EXPECT_EQ(reader.code(), 1860);
    }
}

TEST(SiteProtocolReader, OneByteAtATime) {
    const QByteArray packet = samplePacket();
    PacketReader reader;
    for (qsizetype i = 0; i < packet.size(); ++i) {
        ASSERT_EQ(reader.state(), PacketReader::State::NeedMore) << i;
        EXPECT_EQ(reader.feed(QByteArrayView(packet).sliced(i, 1)), 1);
    }
    EXPECT_EQ(reader.state(), PacketReader::State::Complete);
    EXPECT_EQ(reader.payload(), QByteArray("payload-bytes"));
}

TEST(SiteProtocolReader, TakesNothingBeyondTheAnnouncedPayload) {
    PacketReader reader;
    const QByteArray bytes = samplePacket() + "trailing";
    // Of the 32 bytes offered, the reader takes 24 and leaves the 8 of "trailing" to the caller.
    EXPECT_EQ(reader.feed(bytes), bytes.size() - 8);
    EXPECT_EQ(reader.state(), PacketReader::State::Complete);
    EXPECT_EQ(reader.feed("more"), 0);
}

TEST(SiteProtocolReader, OverAnnouncedPayloadIsNeverComplete) {
    QByteArray packet = samplePacket();
    // Offset 9 is the low byte of the length, after seven magic and two code bytes. Raising it
    // from 13 to 14 leaves the reader one byte short.
    packet[9] = static_cast<char>(packet[9] + 1);
    PacketReader reader;
    reader.feed(packet);
    EXPECT_EQ(reader.state(), PacketReader::State::NeedMore);
    EXPECT_EQ(reader.announced(), 14);
}

TEST(SiteProtocolReader, WrongMagicIsSeenAtItsFirstByte) {
    PacketReader reader;
    // The wrong byte itself is counted as taken, hence 2; after that the reader accepts nothing.
    EXPECT_EQ(reader.feed("cX"), 2);
    EXPECT_EQ(reader.state(), PacketReader::State::BadMagic);
    EXPECT_EQ(reader.feed("rvane"), 0);
}

TEST(SiteProtocolReader, ZeroLengthPayloadCompletesWithTheHeader) {
    PacketReader reader;
    // No further byte will arrive here, so the reader must finish on the last header byte.
    reader.feed(*site_protocol::encodePacket({}));
    EXPECT_EQ(reader.state(), PacketReader::State::Complete);
    EXPECT_TRUE(reader.payload().isEmpty());
}

} // namespace
