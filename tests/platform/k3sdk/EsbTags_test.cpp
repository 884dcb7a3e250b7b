// Tags read in place must read as the parsed message reads them, for every message, and a
// message the parser refuses must be refused.
#include "EsbTags.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace k3sdk;

namespace {

// A tag's position here is also the position of its view in the results, and the tests below rely
// on it: views[1] is TagFunction, views[3] is TagBody and views[7] is TagPushType.
constexpr int kTags[] = {TagOrigin, TagFunction, TagStatus, TagBody, TagLoginName, TagRouteMarker, TagErrorText,
                         TagPushType};
constexpr int kTagCount = int(std::size(kTags));

// Every message built here carries 620003 as its function number, whatever `fill` adds. `fill` is
// a plain function pointer, so the lambdas passed in must capture nothing.
std::string message(void (*fill)(IESBMessage&)) {
    auto m = NewESBMessage();
    m->PrepareRequest(620003);
    fill(*m);
    int len = 0;
    const char* bytes = m->GetBuffer(&len);
    // Copied by length while m still exists; a copy that stopped at the first zero byte would cut
    // the bodies used below.
    return std::string(bytes, std::size_t(len));
}

// Reads `bytes` both ways and compares every tag: presence, number, raw bytes and text.
void expectSameReading(const std::string& bytes) {
    auto parsed = NewESBMessage();
    const bool parsedOk = parsed->ParseBuffer(bytes.data(), int(bytes.size()));
    EsbTagView views[kTagCount];
    const bool viewOk = ReadEsbTags(bytes.data(), int(bytes.size()), kTags, views, kTagCount);
    // A failed ASSERT leaves only this function, so the calling test goes on to its next input.
    // When both sides refuse, the tags are still compared.
    ASSERT_EQ(viewOk, parsedOk);
    for (int i = 0; i < kTagCount; ++i) {
        SCOPED_TRACE(kTags[i]);
        const IESBMessageItem* item = parsed->GetItem(kTags[i]);
        EXPECT_EQ(views[i].IsPresent(), item->IsPresent());
        EXPECT_EQ(views[i].GetInt(), item->GetInt());
        int length = -1;
        const char* raw = item->GetRaw(&length);
        EXPECT_EQ(views[i].GetRaw(), std::string_view(raw, std::size_t(length)));
        EXPECT_EQ(views[i].GetString(), std::string_view(item->GetString()));
    }
}

const std::string kQuotePush = message([](IESBMessage& m) {
    m.GetItem(TagPushType)->SetInt(16);
    // Three bytes, a zero and "body" make 8. The length is passed because the zero would end a C
    // string.
    m.GetItem(TagBody)->SetRaw("\x21\x01\x03\0body", 8);
});
const std::string kRefused = message([](IESBMessage& m) {
    m.GetItem(TagStatus)->SetInt(-1);
    m.GetItem(TagErrorText)->SetString("refused");
    m.GetItem(TagRouteMarker)->SetInt(-7);
});
// Values stored as one type and read as another: digits, digits followed by a letter, empty text,
// a number under the body tag, and raw bytes with a zero inside.
const std::string kTextNumbers = message([](IESBMessage& m) {
    m.GetItem(TagStatus)->SetString("42");
    m.GetItem(TagPushType)->SetString("4x");
    m.GetItem(TagRouteMarker)->SetString("");
    m.GetItem(TagBody)->SetInt(123456);
    m.GetItem(TagLoginName)->SetRaw("a\0b", 3);
});

TEST(EsbTags, ReadAsTheParsedMessageReads) {
    for (const std::string& bytes : {kQuotePush, kRefused, kTextNumbers})
        expectSameReading(bytes);
    EsbTagView views[kTagCount];
    ASSERT_TRUE(ReadEsbTags(kQuotePush.data(), int(kQuotePush.size()), kTags, views, kTagCount));
    EXPECT_EQ(views[1].GetInt(), 620003);
    EXPECT_EQ(views[7].GetInt(), 16);
    EXPECT_EQ(views[3].GetRaw(), std::string_view("\x21\x01\x03\0body", 8));
    // The body is viewed where it lies, not copied.
    EXPECT_GE(views[3].GetRaw().data(), kQuotePush.data());
    EXPECT_LE(views[3].GetRaw().data() + 8, kQuotePush.data() + kQuotePush.size());
}

TEST(EsbTags, RefusedMessagesLeaveEveryTagAbsent) {
    // Nothing at all, a message cut after 11 bytes, one byte too many and one too few: the length
    // must fit exactly.
    const std::string cases[] = {std::string(), kQuotePush.substr(0, 11), kQuotePush + 'z',
                                 kQuotePush.substr(0, kQuotePush.size() - 1)};
    for (const std::string& bytes : cases) {
        EsbTagView views[kTagCount];
        EXPECT_FALSE(ReadEsbTags(bytes.data(), int(bytes.size()), kTags, views, kTagCount));
        for (const EsbTagView& v : views)
            EXPECT_FALSE(v.IsPresent());
    }
    EsbTagView view;
    EXPECT_FALSE(ReadEsbTags(nullptr, 12, kTags, &view, 1));
    EXPECT_FALSE(ReadEsbTags(kQuotePush.data(), -1, kTags, &view, 1));
}

TEST(EsbTags, EveryTruncationAndByteChangeReadsAsTheParser) {
    // The fixed seed gives the same changes on every run, so a failure can be repeated.
    std::mt19937 random(16);
    for (const std::string& bytes : {kQuotePush, kRefused, kTextNumbers}) {
        for (std::size_t n = 0; n <= bytes.size(); ++n)
            expectSameReading(bytes.substr(0, n));
        for (int i = 0; i < 5000; ++i) {
            std::string changed = bytes;
            // About half the draws take any byte and the rest take 0 to 3, which would otherwise
            // come up only once in 64. Each change starts from a fresh copy, so changes do not add
            // up.
            changed[random() % changed.size()] = char(random() % 2 ? random() % 256 : random() % 4);
            expectSameReading(changed);
        }
    }
}

} // namespace
