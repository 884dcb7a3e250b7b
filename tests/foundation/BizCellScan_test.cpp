// The one-pass cell table must be the table the cell-by-cell readers build: every cell
// length (across the 64-byte blocks, and in packets shorter than one block), too few or
// too many terminators, a NUL inside a version-1 item, and bodies cut at every length.
#include "foundation/BizCellScan.h"
#include "foundation/BizCursor.h"
#include "foundation/BizPacket2Impl.h"
#include "GuardedPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The cells a byte-by-byte walk finds: up to `count` items ending at terminator from `from`,
// each as (offset, length); nullopt-like empty result when there are fewer.
struct Walked {
    bool complete = false;
    std::vector<BizCell> cells;
    qsizetype after = 0;
};

Walked walk(const std::string& bytes, qsizetype from, qsizetype limit, qsizetype count, char terminator) {
    Walked w;
    qsizetype start = from;
    for (qsizetype i = from; i < limit && qsizetype(w.cells.size()) < count; ++i) {
        if (bytes[std::size_t(i)] == terminator) {
            w.cells.push_back(BizCell{std::uint32_t(start), std::uint32_t(i - start)});
            start = i + 1;
        }
    }
    w.complete = qsizetype(w.cells.size()) == count;
    w.after = start;
    return w;
}

// Cells of random length 0..maxLength, each ended by terminator, after `lead` bytes of 'h'.
std::string cellsText(std::mt19937& random, int cells, int maxLength, char terminator, qsizetype lead) {
    std::string s(std::size_t(lead), 'h');
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> letter('0', 'z');
    for (int c = 0; c < cells; ++c) {
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            s.push_back(char(letter(random)));
        s.push_back(terminator);
    }
    return s;
}

void expectSameCells(const std::vector<BizCell>& got, const Walked& want, const std::string& what) {
    ASSERT_EQ(got.size() >= want.cells.size(), true);
    for (std::size_t i = 0; i < want.cells.size(); ++i) {
        ASSERT_EQ(got[i].offset, want.cells[i].offset) << what << " cell " << i;
        ASSERT_EQ(got[i].length, want.cells[i].length) << what << " cell " << i;
    }
}

TEST(BizCellScan, FindsTheCellsAByteWalkFinds) {
    std::mt19937 random(16);
    for (const char terminator : {'\0', '\x01'}) {
        for (const int maxLength : {0, 1, 3, 9, 40, 70, 200}) {
            for (const int cells : {1, 2, 7, 63, 64, 65, 130, 400}) {
                for (const qsizetype lead : {0, 1, 14, 63, 64, 70}) {
                    const std::string s = cellsText(random, cells, maxLength, terminator, lead);
                    const std::string what = "terminator " + std::to_string(int(terminator)) + ", " +
                                             std::to_string(cells) + " cells up to " + std::to_string(maxLength) +
                                             " bytes after " + std::to_string(lead);
                    // Asking for fewer, all, and one more than there are.
                    for (const qsizetype count : {qsizetype(cells) - 1, qsizetype(cells), qsizetype(cells) + 1}) {
                        if (count < 0)
                            continue;
                        std::vector<BizCell> got(std::size_t(count) + 1);
                        qsizetype after = -1;
                        const qsizetype limit = qsizetype(s.size());
                        const bool found =
                            terminator == '\0'
                                ? biz_scan::nulEndedCells(s.data(), lead, limit, count, got.data(), after)
                                : biz_scan::separatedCells(s.data(), lead, limit, count, got.data(), after);
                        const Walked want = walk(s, lead, limit, count, terminator);
                        ASSERT_EQ(found, want.complete) << what << ", count " << count;
                        if (found) {
                            EXPECT_EQ(after, want.after) << what << ", count " << count;
                            expectSameCells(got, want, what);
                        }
                    }
                }
            }
        }
    }
}

TEST(BizCellScan, StopsAtTheLimitNotAtTheBuffersEnd) {
    // Terminators past the limit belong to what follows the dataset and are not taken.
    const std::string s = std::string(100, 'a') + '\0' + std::string(10, 'b') + '\0';
    std::vector<BizCell> got(2);
    qsizetype after = 0;
    EXPECT_FALSE(biz_scan::nulEndedCells(s.data(), 0, 100, 1, got.data(), after));
    EXPECT_TRUE(biz_scan::nulEndedCells(s.data(), 0, 101, 1, got.data(), after));
    EXPECT_EQ(after, 101);
    EXPECT_FALSE(biz_scan::nulEndedCells(s.data(), 0, 111, 2, got.data(), after));
    EXPECT_TRUE(biz_scan::nulEndedCells(s.data(), 0, 112, 2, got.data(), after));
}

TEST(BizCellScan, AVersion1NulLeavesTheTableToTheItemWalk) {
    for (const qsizetype at : {0, 5, 63, 64, 100}) {
        std::string s;
        for (int i = 0; i < 30; ++i)
            s += "abcd\x01";
        s[std::size_t(at)] = '\0';
        std::vector<BizCell> got(30);
        qsizetype after = 0;
        EXPECT_FALSE(biz_scan::separatedCells(s.data(), 0, qsizetype(s.size()), 30, got.data(), after)) << at;
    }
}

// A version-2 body of one dataset of text fields, rows x fields cells given row-major.
QByteArray textBody(int fields, int rows, const std::vector<QByteArray>& cells) {
    QByteArray data;
    for (int f = 0; f < fields; ++f)
        data += "f" + QByteArray::number(f) + QByteArray(1, '\0') + "S" + QByteArray::fromHex("00000020 00");
    for (const QByteArray& cell : cells)
        data += cell + QByteArray(1, '\0');
    QByteArray header(16, '\0');
    const auto put = [&header](int at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char(std::uint32_t(v) >> (24 - 8 * i));
    };
    put(0, fields);
    put(4, rows);
    put(8, std::int32_t(data.size()));
    return QByteArray::fromHex("21 01 03 00") + header + data;
}

TEST(Biz2Unpacker, TextDatasetsOfEveryShapeReadTheirCells) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 30);
    for (const int fields : {1, 2, 5, 20, 70}) {
        for (const int rows : {1, 2, 3, 50}) {
            std::vector<QByteArray> cells;
            for (int i = 0; i < fields * rows; ++i)
                cells.push_back(QByteArray(length(random), char('A' + i % 26)));
            TBiz2Unpacker u;
            u.Open(textBody(fields, rows, cells));
            ASSERT_EQ(u.GetDatasetCount(), 1) << fields << " x " << rows;
            BizCursor c(u);
            int i = 0;
            for (; !c.AtEnd(); c.Next()) {
                for (int f = 0; f < fields; ++f, ++i)
                    ASSERT_EQ(c.Bytes(f).toByteArray(), cells[std::size_t(i)]) << fields << " x " << rows << " cell " << i;
            }
            EXPECT_EQ(i, fields * rows);
            u.Last(); // the fields see the same table
            EXPECT_EQ(u.GetField(fields - 1)->AsString(), QString::fromLatin1(cells.back()));
        }
    }
}

TEST(Biz2Unpacker, ATextDatasetWhoseNulsDoNotMatchItsCellsIsRefused) {
    const std::vector<QByteArray> cells(40, QByteArray("12.5"));
    const QByteArray good = textBody(4, 10, cells);
    {
        TBiz2Unpacker u;
        u.Open(good);
        ASSERT_EQ(u.GetDatasetCount(), 1);
    }
    // One NUL more inside a cell, one less (a cell's end made a digit), the last NUL moved
    // before the dataset's end: the counts and lengths stay as they were.
    const qsizetype rowsFrom = good.size() - 40 * 5;
    for (const qsizetype at : {rowsFrom + 1, rowsFrom + 4, rowsFrom + 100, good.size() - 1, good.size() - 2}) {
        QByteArray bad = good;
        bad[at] = bad[at] == '\0' ? '7' : '\0';
        TBiz2Unpacker u;
        u.Open(bad);
        EXPECT_EQ(u.GetDatasetCount(), 0) << "byte " << at;
    }
    // Every truncation, with the header's data length left as it was or cut to fit.
    for (qsizetype n = 0; n < good.size(); ++n) {
        TBiz2Unpacker u;
        u.Open(good.left(n));
        EXPECT_EQ(u.GetDatasetCount(), 0) << n;
        QByteArray fitted = good.left(n);
        if (n >= 20) {
            const std::int32_t data = std::int32_t(n - 20);
            for (int i = 0; i < 4; ++i)
                fitted[12 + i] = char(std::uint32_t(data) >> (24 - 8 * i));
            u.Open(fitted);
            EXPECT_EQ(u.GetDatasetCount(), 0) << "fitted " << n;
        }
    }
}

// A version-1 body of one dataset: fields x rows cells of numbers and prices.
QByteArray separatedBody(int fields, int rows) {
    QByteArray body = QByteArray::number(fields).rightJustified(4, '0') + '\x01' +
                      QByteArray::number(rows).rightJustified(8, '0') + '\x01';
    for (int f = 0; f < fields; ++f)
        body += "f" + QByteArray::number(f) + '\x01';
    for (int i = 0; i < fields * rows; ++i)
        body += (i % 2 ? QByteArray::number(3000000000LL + i) : QByteArray::number(i) + ".25") + '\x01';
    return body;
}

// Every cell of the reader's first dataset through the typed cursor.
void readEveryCell(TBizUnpacker& u) {
    for (BizCursor c(u); !c.AtEnd(); c.Next()) {
        for (int f = 0; f < c.FieldCount(); ++f) {
            (void)c.Int(f);
            (void)c.Units(f, 2);
            (void)c.Bytes(f);
        }
    }
}

TEST(BizUnpacker, BodiesReadInPlaceAreNeverReadBeforeOrPastTheirBytes) {
    GuardedPage page;
    ASSERT_TRUE(page.ok());
    std::vector<QByteArray> bodies;
    std::vector<QByteArray> cells;
    for (int i = 0; i < 300; ++i)
        cells.push_back(QByteArray::number(i * 7) + (i % 3 ? ".5" : ""));
    for (const int rows : {1, 3, 30}) {
        bodies.push_back(textBody(10, rows, std::vector<QByteArray>(cells.begin(), cells.begin() + 10 * rows)));
        bodies.push_back(separatedBody(10, rows));
    }
    for (const QByteArray& body : bodies) {
        ASSERT_LT(std::size_t(body.size()), page.size());
        // Whole at the end and at the start of the page, then cut at every length at its end.
        for (qsizetype cut = body.size(); cut >= 0; --cut) {
            for (const bool atEnd : {true, false}) {
                if (!atEnd && cut != body.size())
                    continue;
                char* at = atEnd ? page.begin() + page.size() - std::size_t(cut) : page.begin();
                std::memcpy(at, body.constData(), std::size_t(cut));
                const QByteArrayView bytes(at, cut);
                TBiz2Unpacker two;
                TBiz1Unpacker one;
                TBizUnpacker& u = body[0] == '\x21' ? static_cast<TBizUnpacker&>(two) : one;
                try {
                    if (&u == &two)
                        two.OpenInPlace(bytes);
                    else
                        one.OpenInPlace(bytes);
                } catch (const BizOpenFail&) {
                    continue; // a cut version-1 body fails to open
                }
                if (cut == body.size())
                    EXPECT_EQ(u.GetDatasetCount(), 1);
                readEveryCell(u);
            }
        }
    }
}

} // namespace
