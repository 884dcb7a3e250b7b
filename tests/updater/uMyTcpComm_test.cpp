#include "uMyTcpComm.h"

#include "UpdateService.h"

#include <gtest/gtest.h>

using namespace updrift;

namespace {

// Header worked out by hand: "corvane", 19003 = 0x4A3B little-endian, length 3, "1".
TEST(UpdatePacket, GoldenBytes) {
    const QByteArray expected("corvane\x3B\x4A\x03\x00"
                              "1abc",
                              15);
    EXPECT_EQ(EncodePacket(kFuncFile, "abc", true), expected);
    EXPECT_EQ(sim::encodeUpdatePacket(19003, "abc", true), expected);
    const QByteArray fragment("corvane\x3A\x4A\x00\x01"
                              "0",
                              12);
    EXPECT_EQ(EncodePacket(kFuncFileList, QByteArray(256, 'x'), false).left(12), fragment);
}

} // namespace
