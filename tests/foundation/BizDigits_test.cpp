// Numbers read from cells eight digits at a time must give exactly what the byte-wise rules
// give, for every form the rules know (signs, blanks, points, digits below the unit, the
// edges of the 64-bit range), and must never read a byte outside the packet: each cell is
// read from a page whose neighbours are unreadable, once at the very end of the packet and
// once at its very start.
#include "foundation/BizCursor.h"
#include "foundation/BizDigits.h"
#include "foundation/BizValue.h"
#include "GuardedPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> numberTexts() {
    std::vector<std::string> texts = {"",
                                      "-",
                                      "+",
                                      ".",
                                      "-.",
                                      "0",
                                      "-0",
                                      "+7",
                                      " 12",
                                      "12 ",
                                      "\t-3\t",
                                      "1 2",
                                      "--1",
                                      "-+1",
                                      "+-1",
                                      "1e3",
                                      "0x10",
                                      "9223372036854775807",
                                      "9223372036854775808",
                                      "-9223372036854775808",
                                      "-9223372036854775809",
                                      "99999999999999999999",
                                      "00000000000000000000001",
                                      "922337203685477580.7",
                                      "92233720368547758.08",
                                      "-92233720368547758.08",
                                      "3456.5",
                                      "3456.50",
                                      "3456.500",
                                      "3456.501",
                                      "3456.",
                                      ".5",
                                      "-.05",
                                      "1.2.3",
                                      "1..2",
                                      "12.3x",
                                      "x12.3",
                                      "12\x80",
                                      "\xff"
                                      "1"};
    // Every length up to 20 digits, with and without a minus, and each with one byte that is
    // no digit at every position (the bytes around '0' and '9' included).
    const std::string digits = "12345678909876543210";
    for (std::size_t n = 1; n <= digits.size(); ++n) {
        const std::string d = digits.substr(0, n);
        texts.push_back(d);
        texts.push_back("-" + d);
        texts.push_back(std::string(n, '9'));
        for (std::size_t at = 0; at < n; ++at) {
            for (char bad : {'/', ':', ' ', '.', 'a', '\x01', '\xb0', '\xb9'}) {
                std::string t = d;
                t[at] = bad;
                texts.push_back(t);
            }
        }
    }
    // A point at every position of numbers of up to 20 digits.
    for (std::size_t n = 1; n <= digits.size(); ++n) {
        for (std::size_t at = 0; at <= n; ++at) {
            const std::string d = digits.substr(0, n);
            texts.push_back(d.substr(0, at) + "." + d.substr(at));
            texts.push_back("-" + d.substr(0, at) + "." + d.substr(at));
            texts.push_back(d.substr(0, at) + "." + d.substr(at) + "0000");
        }
    }
    return texts;
}

std::optional<std::int64_t> referenceInt(QByteArrayView text) {
    std::int64_t v = 0;
    return biz_text::parseInt64(text, v) ? std::optional<std::int64_t>(v) : std::nullopt;
}

std::optional<std::int64_t> referenceUnits(QByteArrayView text, int decimals) {
    std::int64_t v = 0;
    return biz_text::parseUnits(text, decimals, v) ? std::optional<std::int64_t>(v) : std::nullopt;
}

// One 'S' cell at offset in the page, read through the cursor.
struct OneCell {
    BizCell cell;
    char type = 'S';
    BizCellTable table;

    OneCell(const char* base, std::uint32_t offset, std::uint32_t length) : cell{offset, length} {
        table.base = base;
        table.fieldCount = 1;
        table.rowCount = 1;
        table.cells = &cell;
        table.types = &type;
    }
};

TEST(BizDigits, CellNumbersMatchTheByteWiseRulesWithoutReadingOutsideThePacket) {
    GuardedPage page;
    ASSERT_TRUE(page.ok());
    for (const std::string& text : numberTexts()) {
        const auto length = std::uint32_t(text.size());
        // At the end of the packet (no byte after it) and at its start (none before it).
        for (const std::uint32_t offset : {std::uint32_t(page.size() - length), std::uint32_t(0), std::uint32_t(5)}) {
            std::memset(page.begin(), '7', page.size()); // digits around the cell must not count
            std::memcpy(page.begin() + offset, text.data(), length);
            const QByteArrayView bytes(page.begin() + offset, length);
            const OneCell one(page.begin(), offset, length);
            BizCursor cursor(one.table);
            EXPECT_EQ(cursor.Int(0), referenceInt(bytes)) << '"' << text << "\" at " << offset;
            for (int decimals = 0; decimals <= 18; ++decimals)
                EXPECT_EQ(cursor.Units(0, decimals), referenceUnits(bytes, decimals))
                    << '"' << text << "\" at " << offset << " with " << decimals << " decimals";
            EXPECT_EQ(cursor.Units(0, -1), std::nullopt);
            EXPECT_EQ(cursor.Units(0, 19), std::nullopt);
        }
    }
}

TEST(BizDigits, EightDigitsAtATime) {
    struct Case {
        const char* text; // 8 bytes
        bool digits;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"00000000", true, 0},         {"12345678", true, 12345678}, {"99999999", true, 99999999},
        {"09000001", true, 9000001},   {"1234567/", false, 0},       {"1234567:", false, 0},
        {"/2345678", false, 0},        {":2345678", false, 0},       {"1234 678", false, 0},
        {"1234\xb0" "678", false, 0}, {"\xff\xff\xff\xff\xff\xff\xff\xff", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t w = 0;
        std::memcpy(&w, c.text, 8);
        EXPECT_EQ(biz_digits::allDigits(w), c.digits) << c.text;
        if (c.digits)
            EXPECT_EQ(biz_digits::eightDigits(w), c.value) << c.text;
    }
}

} // namespace
