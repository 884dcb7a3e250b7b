#include "BusFixture.h"

#include <gtest/gtest.h>
#include <malloc.h>

using namespace k3sdk;

namespace {

std::string bytesOf(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s.push_back(char(b));
    return s;
}

// Request 1004 with tag 8 = "ab", tag 10 = "x", tag 12 = -999999, worked out by hand.
const std::string golden = bytesOf({
    0x4B, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, // header
    0x05, 0x00, 0x00, 0x00, 0x01, 0xEC, 0x03, 0x00, 0x00,                   // 5: int 1004
    0x08, 0x00, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62,       // 8: bytes "ab"
    0x0A, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x78,             // 10: text "x"
    0x0C, 0x00, 0x00, 0x00, 0x01, 0xC1, 0xBD, 0xF0, 0xFF,                   // 12: int -999999
});

} // namespace

TEST(EsbMessage, SerializesToTheDocumentedBytes) {
    auto m = NewESBMessage();
    m->PrepareRequest(1004);
    m->GetItem(TagRouteMarker)->SetInt(-999999); // set out of order: written by tag
    m->GetItem(TagLoginName)->SetString("x");
    m->GetItem(TagBody)->SetRaw("ab", 2);
    m->GetItem(TagErrorText); // only read: not written
    int len = 0;
    const char* bytes = m->GetBuffer(&len);
    EXPECT_EQ(std::string(bytes, std::size_t(len)), golden);
}

TEST(EsbMessage, ParsesTheDocumentedBytes) {
    auto m = parsed(golden);
    EXPECT_TRUE(m->IsRequest());
    EXPECT_EQ(m->GetItem(TagFunction)->GetInt(), 1004);
    EXPECT_EQ(m->GetItem(TagRouteMarker)->GetInt(), -999999);
    EXPECT_STREQ(m->GetItem(TagRouteMarker)->GetString(), "-999999");
    EXPECT_STREQ(m->GetItem(TagLoginName)->GetString(), "x");
    EXPECT_EQ(rawOf(*m, TagBody), "ab");
}

TEST(EsbMessage, MissingTagsReadAsZeroEmptyText) {
    auto m = parsed(golden);
    IESBMessageItem* missing = m->GetItem(TagStatus);
    EXPECT_FALSE(missing->IsPresent());
    EXPECT_EQ(missing->GetInt(), 0);
    EXPECT_STREQ(missing->GetString(), "");
    int len = -1;
    missing->GetRaw(&len);
    EXPECT_EQ(len, 0);
}

TEST(EsbMessage, BytesWithNulAndTextNumbersKeepTheirValues) {
    auto m = NewESBMessage();
    const std::string raw("a\0b", 3);
    m->GetItem(TagBody)->SetRaw(raw.data(), 3);
    m->GetItem(TagStatus)->SetString("42");
    m->GetItem(TagPushType)->SetString("4x");
    int len = 0;
    const char* bytes = m->GetBuffer(&len);
    auto back = parsed(std::string(bytes, std::size_t(len)));
    EXPECT_EQ(rawOf(*back, TagBody), raw);
    EXPECT_EQ(back->GetItem(TagStatus)->GetInt(), 42);
    EXPECT_EQ(back->GetItem(TagPushType)->GetInt(), 0);
}

TEST(EsbMessage, ChangeToAnswerKeepsCorrelationFunctionAndMarker) {
    std::string probe = golden;
    probe[4] = 0x21; // correlation 0x21
    auto m = parsed(probe);
    m->ChangeToAnswer();
    m->GetItem(TagLoginName)->SetString("push");
    int len = 0;
    const char* bytes = m->GetBuffer(&len);
    auto answer = parsed(std::string(bytes, std::size_t(len)));
    EXPECT_TRUE(answer->IsAnswer());
    EXPECT_EQ(answer->Correlation(), 0x21u);
    EXPECT_EQ(answer->GetItem(TagFunction)->GetInt(), 1004);
    EXPECT_EQ(answer->GetItem(TagRouteMarker)->GetInt(), -999999);
    EXPECT_STREQ(answer->GetItem(TagLoginName)->GetString(), "push");
    EXPECT_FALSE(answer->GetItem(TagBody)->IsPresent());
}

TEST(EsbMessage, RejectsMalformedInputAndReadsEmpty) {
    auto bad = [](std::string s, std::size_t at, char value) {
        s[at] = value;
        return s;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", std::string()},
        {"short header", golden.substr(0, 11)},
        {"wrong magic", bad(golden, 0, 'X')},
        {"unknown version", bad(golden, 1, 2)},
        {"unknown kind", bad(golden, 2, 9)},
        {"reserved byte set", bad(golden, 3, 1)},
        {"count beyond the items", bad(golden, 8, 5)},
        {"item cut", golden.substr(0, golden.size() - 1)},
        {"trailing byte", golden + 'z'},
        {"unknown type", bad(golden, 16, 7)},
        {"length past the end", bad(golden, 26, 0x7F)},
        {"tags not ascending", bad(golden, 21, 0x0D)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = NewESBMessage();
        m->GetItem(TagStatus)->SetInt(5);
        EXPECT_FALSE(m->ParseBuffer(c.bytes.data(), int(c.bytes.size())));
        EXPECT_EQ(m->GetItem(TagFunction)->GetInt(), 0);
        EXPECT_EQ(m->GetItem(TagStatus)->GetInt(), 0);
        EXPECT_FALSE(m->IsRequest());
    }
}

// Every cut of a valid message fails cleanly and reads nothing past the given length.
TEST(EsbMessage, EveryTruncationFailsWithoutReadingPastTheEnd) {
    for (std::size_t n = 0; n < golden.size(); ++n) {
        std::vector<char> exact(golden.begin(), golden.begin() + std::ptrdiff_t(n)); // heap, exact size
        auto m = NewESBMessage();
        EXPECT_FALSE(m->ParseBuffer(exact.data(), int(n))) << n;
    }
}

TEST(BusConfig, IntegersAndDefaults) {
    auto cfg = NewConfig();
    cfg->SetIntValue("k3sdk", "send_queue_size", 1000);
    cfg->SetStringValue("proxy", "port", "x1");
    EXPECT_STREQ(cfg->GetStringValue("k3sdk", "send_queue_size"), "1000");
    EXPECT_EQ(cfg->GetIntValue("k3sdk", "send_queue_size", 7), 1000);
    EXPECT_EQ(cfg->GetIntValue("proxy", "port", 7), 7);
    EXPECT_STREQ(cfg->GetStringValue("safe", "comm_pwd"), "");
}

// The receiving callback parses every message into the same object: a reading must leave
// nothing of the one before it (tags, values, the text of an integer), and a failed one
// must leave nothing at all.
TEST(EsbMessage, ParsedAgainHoldsOnlyTheNewReading) {
    auto next = NewESBMessage();
    next->PrepareRequest(620003);
    next->GetItem(TagBody)->SetRaw("xyz", 3);
    int nextLength = 0;
    const char* nextBytes = next->GetBuffer(&nextLength);
    const std::string other(nextBytes, std::size_t(nextLength));

    auto m = NewESBMessage();
    ASSERT_TRUE(m->ParseBuffer(golden.data(), int(golden.size())));
    EXPECT_STREQ(m->GetItem(TagRouteMarker)->GetString(), "-999999");
    ASSERT_TRUE(m->ParseBuffer(other.data(), int(other.size())));
    EXPECT_EQ(m->GetItem(TagFunction)->GetInt(), 620003);
    EXPECT_EQ(rawOf(*m, TagBody), "xyz");
    EXPECT_FALSE(m->GetItem(TagRouteMarker)->IsPresent());
    EXPECT_STREQ(m->GetItem(TagRouteMarker)->GetString(), "");
    EXPECT_FALSE(m->GetItem(TagLoginName)->IsPresent());

    EXPECT_FALSE(m->ParseBuffer(golden.data(), int(golden.size()) - 1));
    EXPECT_FALSE(m->GetItem(TagFunction)->IsPresent());
    EXPECT_FALSE(m->GetItem(TagBody)->IsPresent());

    ASSERT_TRUE(m->ParseBuffer(golden.data(), int(golden.size())));
    int length = 0;
    const char* again = m->GetBuffer(&length);
    EXPECT_EQ(std::string(again, std::size_t(length)), golden);
}

// Regression: a message read again and again kept the absent tags its reader asked for
// (the route marker of a push, the origin) as new nodes each time, and grew by them with
// every quote. The heap in use after many readings is what it was after the first.
TEST(EsbMessage, AbsentTagsAskedForInEveryReadingDoNotGrowAReusedMessage) {
    auto m = NewESBMessage();
    const auto readOnce = [&] {
        ASSERT_TRUE(m->ParseBuffer(golden.data(), int(golden.size())));
        EXPECT_EQ(m->GetItem(TagFunction)->GetInt(), 1004);
        EXPECT_FALSE(m->GetItem(TagStatus)->IsPresent());
        EXPECT_FALSE(m->GetItem(TagOrigin)->IsPresent());
    };
    readOnce();
    readOnce();
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 100000; ++i)
        readOnce();
    // Two nodes a reading would be megabytes; nothing may stay behind.
    EXPECT_LT(mallinfo2().uordblks, before + 64 * 1024);
}

// A caller may hold an item while it asks for other tags (absent ones are added to the
// message): what it holds must stay the same item, with its value, through those additions.
TEST(EsbMessage, AnItemHeldWhileOtherTagsAreAddedKeepsItsValue) {
    auto m = NewESBMessage();
    ASSERT_TRUE(m->ParseBuffer(golden.data(), int(golden.size())));
    IESBMessageItem* body = m->GetItem(TagBody);
    IESBMessageItem* marker = m->GetItem(TagRouteMarker);
    for (int tag = 100; tag > 0; --tag)
        m->GetItem(tag); // every tag before, between and after them
    m->GetItem(1000)->SetInt(7);
    EXPECT_EQ(body, m->GetItem(TagBody));
    EXPECT_EQ(rawOf(*m, TagBody), "ab");
    EXPECT_EQ(marker->GetInt(), -999999);
    // Only the present tags are written, in ascending order.
    int len = 0;
    const char* bytes = m->GetBuffer(&len);
    auto back = parsed(std::string(bytes, std::size_t(len)));
    EXPECT_EQ(back->GetItem(1000)->GetInt(), 7);
    EXPECT_EQ(rawOf(*back, TagBody), "ab");
    EXPECT_EQ(back->GetItem(TagFunction)->GetInt(), 1004);
}
