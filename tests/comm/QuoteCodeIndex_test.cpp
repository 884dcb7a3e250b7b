#include "comm/QuoteCodeIndex.h"

#include <gtest/gtest.h>
#include <string>

// Positions are given in order of first addition and stay through the table's growth.
TEST(QuoteCodeIndex, KeysKeepTheirFirstPositionThroughGrowth) {
    QuoteCodeIndex index;
    EXPECT_EQ(index.find("CU2401"), -1);
    constexpr int count = 5000; // many times the first table size
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(index.findOrAdd("C" + std::to_string(i)), i);
    EXPECT_EQ(index.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(index.find("C" + std::to_string(i)), i);
        ASSERT_EQ(index.findOrAdd("C" + std::to_string(i)), i); // present: not added again
    }
    EXPECT_EQ(index.size(), std::size_t(count));
    EXPECT_EQ(index.find("C" + std::to_string(count)), -1);
    EXPECT_EQ(index.find("c1"), -1); // exact bytes
    EXPECT_EQ(index.find(""), -1);
    EXPECT_EQ(index.findOrAdd(""), count); // the empty key is a key like any other
    EXPECT_EQ(index.find(std::string("C1\0", 3)), -1);
}
