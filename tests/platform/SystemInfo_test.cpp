/*
 * Checks the parsing of hardware address texts against a table of good and bad inputs. Values read
 * from the running machine are checked only for their shape, since they differ from host to host.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfo, ParsesHardwareAddresses) {
    const struct {
        const char* text;
        // An empty array stands for a refused text. The good rows pass the length 6 explicitly
        // because their bytes begin with a zero, which would end a plain C string.
        QByteArray bytes;
    } cases[] = {
        {"00:1A:2b:3C:4d:FF", QByteArray("\x00\x1a\x2b\x3c\x4d\xff", 6)},
        {"00-1A-2B-3C-4D-5E", QByteArray("\x00\x1a\x2b\x3c\x4d\x5e", 6)},
        {"00:00:00:00:00:00", QByteArray()}, // no real address
        {"", QByteArray()},
        {"00:1A:2B:3C:4D", QByteArray()},       // five bytes
        {"00:1A:2B:3C:4D:5E:6F", QByteArray()}, // eight bytes (e.g. FireWire)
        {"00:1A:2B:3C:4D:5G", QByteArray()},    // no hex digit
        {"00 1A 2B 3C 4D 5E", QByteArray()},    // other separator
        {"0x:1A:2B:3C:4D:5E", QByteArray()},
        {"+1:1A:2B:3C:4D:5E", QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(system_info::parseHardwareAddress(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

TEST(SystemInfo, AdapterAddressIsSixBytesOrNothing) {
    const QByteArray address = system_info::adapterAddress();
    EXPECT_TRUE(address.isEmpty() || address.size() == 6);
}

TEST(SystemInfo, NamesTheSystem) {
    EXPECT_FALSE(system_info::osName().isEmpty());
    EXPECT_FALSE(system_info::computerName().isEmpty());
}

} // namespace
