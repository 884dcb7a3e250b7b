// Typed reading of received datasets: cells as byte spans, whole numbers and exact decimal
// units, over both packet versions; what a missing column, a read past the rows, malformed
// numbers and truncated bodies give (no value, never a byte outside the cell); and readers
// that keep a repeated layout (field names) across packets and still see every change.
#include "foundation/BizCursor.h"
#include "foundation/BizPacket2Impl.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace {

// fromHex skips characters that are not hex digits, so callers can group the bytes with spaces.
// hex("00") also stands in for a NUL that "\0" in a plain char pointer could not carry, since the
// string would end there.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// A literal's bytes, NULs included.
template <std::size_t N> QByteArray bytes(const char (&text)[N]) {
    // N counts the NUL the compiler adds after the literal, so N - 1 drops that one and keeps
    // those written inside it.
    return QByteArray(text, qsizetype(N - 1));
}

// Two rows of every type version 2 writes, built by hand: n 'I', p 'F', s 'S', r 'R' (width 4),
// c 'C'.
QByteArray typedV2Body() {
    // Each descriptor is the name and its NUL, a type letter, a four-byte big-endian width and one
    // more byte: 8 bytes for a one-letter name, 40 for the five. The malformed-body test computes
    // an offset from this size.
    const QByteArray descriptors = "n" + hex("00") + "I" + hex("00000014 00") + //
                                   "p" + hex("00") + "F" + hex("00000018 02") + //
                                   "s" + hex("00") + "S" + hex("00000020 00") + //
                                   "r" + hex("00") + "R" + hex("00000004 00") + //
                                   "c" + hex("00") + "C" + hex("00000001 00");
    // Text and one-byte cells end in a NUL. A raw cell starts with a four-byte length and has a
    // NUL after its bytes as well, so even the empty one in row two takes 5 bytes. The bytes after
    // "IF2506 " are GBK, not UTF-8.
    const QByteArray rows = "42" + hex("00") + "3456.75" + hex("00") + "IF2506 \xc2\xf2\xc8\xeb" + hex("00") +
                            hex("00000003 0a00ff 00") + "B" + hex("00") + //
                            " -7 " + hex("00") + "abc" + hex("00") + hex("00") + hex("00000000 00") + "S" +
                            hex("00");
    const QByteArray data = descriptors + rows;
    QByteArray header(16, '\0');
    // Counts are four bytes, most significant first, so a small number goes in the last byte of
    // its group: fields in 0..3, rows in 4..7.
    header[3] = 5;
    header[7] = 2;
    // The length covers descriptors and rows together, here 40 + 33 + 17 = 90, so just the lowest
    // byte ends up non-zero.
    header[8] = char(data.size() >> 24);
    header[9] = char(data.size() >> 16);
    header[10] = char(data.size() >> 8);
    header[11] = char(data.size());
    return hex("21 01 03 00") + header + data;
}

TEST(BizCursor, ReadsEveryTypeOfAVersion2Dataset) {
    TBiz2Unpacker u;
    u.Open(typedV2Body());
    ASSERT_EQ(u.GetDatasetCount(), 1);
    BizCursor rows(u);
    ASSERT_EQ(rows.FieldCount(), 5);
    ASSERT_EQ(rows.RowCount(), 2);
    const int n = rows.Column("n"), p = rows.Column("p"), s = rows.Column("s"), r = rows.Column("r"),
              c = rows.Column("c");
    EXPECT_EQ(rows.Type(p), 'F');
    EXPECT_EQ(rows.Int(n), 42);
    // 3456.75 counted in thousandths is 3456750 and in hundredths 345675; in tenths the 5 would be
    // lost, so no value is given.
    EXPECT_EQ(rows.Units(p, 3), 3456750);
    EXPECT_EQ(rows.Units(p, 2), 345675);
    EXPECT_EQ(rows.Units(p, 1), std::nullopt) << "a digit below the unit is not exact";
    EXPECT_EQ(rows.Int(p), std::nullopt);
    // Bytes gives the cell as sent, while Text decodes the same GBK bytes to Unicode.
    EXPECT_EQ(rows.Bytes(s), QByteArrayView("IF2506 \xc2\xf2\xc8\xeb"));
    EXPECT_EQ(rows.Text(s), QString::fromUtf8("IF2506 买入"));
    // The cell has a NUL as its second byte, so its end has to come from the length prefix; a
    // search for the terminator would give one byte.
    EXPECT_EQ(rows.Bytes(r), QByteArrayView(hex("0a00ff")));
    EXPECT_EQ(rows.Bytes(c), QByteArrayView("B"));
    rows.Next();
    EXPECT_EQ(rows.Int(n), -7) << "blanks around a number are allowed, as the fields allow them";
    EXPECT_EQ(rows.Units(n, 2), -700);
    EXPECT_EQ(rows.Units(p, 2), std::nullopt);
    // An empty cell is still there: Has tells it from a missing column, although Bytes is empty
    // for both.
    EXPECT_TRUE(rows.Has(s));
    EXPECT_TRUE(rows.Bytes(s).isEmpty());
    EXPECT_TRUE(rows.Bytes(r).isEmpty()) << "a raw cell of length 0";
    QString text = QStringLiteral("kept storage");
    // TextInto replaces what the string held and does not append to it.
    rows.TextInto(text, c);
    EXPECT_EQ(text, QStringLiteral("S"));
    rows.Next();
    EXPECT_TRUE(rows.AtEnd());
    // Past the last row even a valid column has no cell, so a loop that runs on gets empty
    // results.
    EXPECT_FALSE(rows.Has(n));
    EXPECT_TRUE(rows.Bytes(n).isEmpty());
    EXPECT_EQ(rows.Int(n), std::nullopt);
}

TEST(BizCursor, MissingColumnsAndEmptyReadersGiveNothing) {
    TBiz2Unpacker u;
    u.Open(typedV2Body());
    BizCursor rows(u);
    EXPECT_EQ(rows.Column("N"), -1) << "names are case-sensitive";
    // -1 is what Column gives for an unknown name and 5 is the first index past the five fields,
    // so a failed lookup can be passed on unchecked.
    for (int column : {-1, 5, 1000, std::numeric_limits<int>::min()}) {
        EXPECT_FALSE(rows.Has(column)) << column;
        EXPECT_TRUE(rows.Bytes(column).isEmpty()) << column;
        EXPECT_EQ(rows.Int(column), std::nullopt) << column;
        EXPECT_EQ(rows.Units(column, 2), std::nullopt) << column;
        EXPECT_TRUE(rows.Text(column).isEmpty()) << column;
        EXPECT_EQ(rows.Type(column), '\0') << column;
    }
    // Seek clamps at both ends: a negative row becomes 0, and one past the rows becomes the end.
    rows.Seek(-4);
    EXPECT_EQ(rows.Row(), 0);
    rows.Seek(1'000'000);
    EXPECT_TRUE(rows.AtEnd());

    TBiz2Unpacker empty;
    empty.Open(QByteArrayView());
    BizCursor none(empty);
    EXPECT_EQ(none.FieldCount(), 0);
    EXPECT_TRUE(none.AtEnd());
    EXPECT_EQ(none.Column("n"), -1);
    EXPECT_TRUE(none.Bytes(0).isEmpty());
}

TEST(BizCursor, HasARowOfItsOwnBesideTheReaders) {
    TBiz1Packer p;
    p.BeginPack();
    p.AddStrField("code", 8);
    for (const char* code : {"a", "b"}) {
        p.GetField("code")->SetValue(code);
        p.AddRecord();
    }
    // The loop's last AddRecord has already opened the third record, so "c" fills it; another
    // AddRecord here would add a row.
    p.GetField("code")->SetValue("c");
    p.EndPack();
    TBiz1Unpacker u;
    u.Open(p.GetBuffer(), p.GetLength());
    BizCursor rows(u);
    const int code = rows.Column("code");
    // Moves the reader to "c" while the cursor stays on "a"; the checks below show that neither
    // one moves the other.
    u.Last();
    EXPECT_EQ(rows.Bytes(code), QByteArrayView("a"));
    rows.Next();
    EXPECT_EQ(rows.Bytes(code), QByteArrayView("b"));
    EXPECT_EQ(u.GetField("code")->AsString(), QStringLiteral("c"));
    // A cursor made from the dataset starts at row 0, although the reader stands on the last row.
    BizCursor dataset(*u.GetDataset(0));
    EXPECT_EQ(dataset.Bytes(dataset.Column("code")), QByteArrayView("a"));
}

// Version 1 cells as the reader reads them: up to the first NUL, whatever follows it.
TEST(BizCursor, Version1CellsEndAtTheirFirstNul) {
    // The literal is split after each \x01 because a hex escape takes in every hex digit that
    // follows: "\x01a" would be one character.
    const QByteArray body = bytes("0002\x01" "00000001\x01" "a\x01" "b\x01" "12\x01" "x\0yz\x01");
    TBiz1Unpacker u;
    u.Open(body);
    BizCursor rows(u);
    EXPECT_EQ(rows.Int(rows.Column("a")), 12);
    EXPECT_EQ(rows.Bytes(rows.Column("b")), QByteArrayView("x"));
    // The version 1 layout here carries names and no types; its fields are reported as 'S'.
    EXPECT_EQ(rows.Type(0), 'S');
}

TEST(BizCursor, UnitsAreExactOrAbsent) {
    // An absent units value means that the parse must be refused.
    struct Case {
        const char* text;
        int decimals;
        std::optional<std::int64_t> units;
    };
    // The limits are met from both sides: 92233720368547758.07 in hundredths is exactly the
    // largest int64, while 922337203685477580.8 in tenths is one more and refused. 18 decimals is
    // the most that works, as 10^19 does not fit. A surplus digit is accepted if it is zero
    // (0.1250) and refused otherwise (0.1255).
    const std::vector<Case> cases = {
        {"12.5", 3, 12500},
        {"-12.5", 3, -12500},
        {"+3", 0, 3},
        {"  0.125\t", 3, 125},
        {"0.1250", 3, 125},
        {"0.1255", 3, std::nullopt},
        {".5", 1, 5},
        {"5.", 1, 50},
        {"-0", 2, 0},
        {"007", 1, 70},
        {"9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 0, std::nullopt},
        {"922337203685477580.8", 1, std::nullopt},
        {"92233720368547758.07", 2, std::numeric_limits<std::int64_t>::max()},
        {"1", 18, 1000000000000000000},
        {"10", 18, std::nullopt},
        {"1", 19, std::nullopt},
        {"1", -1, std::nullopt},
        {"", 2, std::nullopt},
        {" ", 2, std::nullopt},
        {"-", 2, std::nullopt},
        {".", 2, std::nullopt},
        {"1e5", 2, std::nullopt},
        {"1.2.3", 2, std::nullopt},
        {"12a", 2, std::nullopt},
        {"--1", 2, std::nullopt},
        {"1 2", 2, std::nullopt},
        {"nan", 2, std::nullopt},
        {"0x10", 2, std::nullopt},
    };
    for (const Case& c : cases) {
        // No case expects -99, so a parse that reports success without writing its result fails
        // the comparison.
        std::int64_t out = -99;
        const bool ok = biz_text::parseUnits(c.text, c.decimals, out);
        EXPECT_EQ(ok, c.units.has_value()) << '"' << c.text << "\" " << c.decimals;
        // Both are tested so that an absent value is not dereferenced; a wrong success is already
        // reported above.
        if (ok && c.units)
            EXPECT_EQ(out, *c.units) << '"' << c.text << "\" " << c.decimals;
    }
}

TEST(BizCursor, TruncatedAndMalformedBodiesGiveNoRows) {
    const QByteArray body = typedV2Body();
    for (qsizetype cut = 0; cut < body.size(); ++cut) {
        // A body of exactly `cut` bytes in a buffer of its own, read in place: a read past it
        // would be a read past the allocation.
        const std::vector<char> bytes(body.constData(), body.constData() + cut);
        TBiz2Unpacker u;
        // The reader looks into the vector without copying it, so the vector is declared first and
        // outlives the reader.
        u.OpenInPlace(QByteArrayView(bytes.data(), cut));
        BizCursor rows(u);
        // A cut version 2 body opens without throwing and leaves no dataset, unlike version 1
        // below.
        EXPECT_EQ(rows.FieldCount(), 0) << cut;
        EXPECT_TRUE(rows.AtEnd()) << cut;
        EXPECT_TRUE(rows.Bytes(0).isEmpty()) << cut;
    }
    QByteArray longRaw = body;
    // Index 50: 4 leading bytes, the 16-byte header, the descriptors of n, p and s, then 6 into
    // r's own, past name, NUL, type and three width bytes, to the lowest byte of the width.
    longRaw[4 + 16 + 3 * 8 + 6] = 2; // r's width 4 -> 2: its 3-byte cell no longer fits
    TBiz2Unpacker u;
    u.Open(longRaw);
    EXPECT_EQ(BizCursor(u).FieldCount(), 0);

    // Version 1 throws on its malformed dataset; the datasets before it stay readable.
    const QByteArray v1 = bytes("0001\x01" "00000001\x01" "a\x01" "7\x01" "0001\x01" "00000002\x01" "b\x01" "1\x01");
    TBiz1Unpacker one;
    // The second dataset announces two rows but holds one cell. The first was complete before the
    // throw, so it is still counted and readable.
    EXPECT_THROW(one.Open(v1), BizOpenFail);
    ASSERT_EQ(one.GetDatasetCount(), 1);
    BizCursor first(one);
    EXPECT_EQ(first.Int(first.Column("a")), 7);
}

// A receiver reads packet after packet of one layout; the reader keeps the field names of
// the layout it saw last. Every byte that defines a field still counts.
TEST(BizUnpacker, AKeptLayoutIsDefinedAgainWhenAnyByteOfItChanges) {
    const auto packet = [](const QString& dataset, const QString& name, char type, int width, const char* value) {
        TBiz2Packer p;
        p.BeginPack();
        // A constant first dataset puts the layout under test at index 1, so a change has to be
        // noticed beyond the start of the body.
        p.AddStrField("lead", 4);
        p.GetField("lead")->SetValue("x");
        p.NewDataset(dataset, 0);
        p.AddField(name, type, width, 0);
        p.GetField(name)->SetValue(value);
        p.EndPack();
        // Copies the bytes out, because the packer and its buffer end with this call.
        return QByteArray(p.GetBuffer(), p.GetLength());
    };
    // One reader serves all the checks below; a fresh one each time would have no earlier layout
    // to confuse with the new one.
    TBiz2Unpacker u;
    const auto check = [&u](const QByteArray& body, const char* dataset, const char* name, char type, int width,
                            const char* value) {
        // The body is viewed, not copied, and some callers pass a temporary, so its cells are read
        // before this lambda returns.
        u.OpenInPlace(body);
        ASSERT_EQ(u.GetDatasetCount(), 2);
        u.SelectDataset(1);
        EXPECT_EQ(u.GetDatasetName(), QString::fromUtf8(dataset));
        TBizField* field = u.GetField(0);
        EXPECT_EQ(field->GetName(), QString::fromUtf8(name));
        EXPECT_EQ(field->GetFieldType(), type);
        EXPECT_EQ(field->GetWidth(), width);
        EXPECT_TRUE(u.FieldExists(QString::fromUtf8(name)));
        EXPECT_EQ(u.GetField(QString::fromUtf8(name))->AsString(), QString::fromUtf8(value));
        EXPECT_EQ(BizCursor(u).Bytes(BizCursor(u).Column(QString::fromUtf8(name))), QByteArrayView(value));
    };
    const QByteArray a = packet("quotes", "code", 'S', 8, "IF2506");
    // Same layout, other cell: keeping the names must not keep the old value.
    const QByteArray again = packet("quotes", "code", 'S', 8, "IC2509");
    check(a, "quotes", "code", 'S', 8, "IF2506");
    check(again, "quotes", "code", 'S', 8, "IC2509");
    // From here each packet changes one part of the layout and keeps the rest: field name, dataset
    // name, width, then type. The names keep their length, so comparing sizes would miss the
    // change.
    check(packet("quotes", "coda", 'S', 8, "x"), "quotes", "coda", 'S', 8, "x");
    EXPECT_FALSE(u.FieldExists("code")) << "the old name is gone";
    check(packet("quotez", "coda", 'S', 8, "y"), "quotez", "coda", 'S', 8, "y");
    check(packet("quotez", "coda", 'S', 9, "z"), "quotez", "coda", 'S', 9, "z");
    check(packet("quotez", "coda", 'I', 9, "5"), "quotez", "coda", 'I', 9, "5");
    // A body the reader cannot read in between forgets nothing it must not keep.
    u.Open(a.left(a.size() - 1));
    // The refused body leaves no dataset, yet the next whole one must read correctly, whatever
    // layout the reader still holds.
    EXPECT_EQ(u.GetDatasetCount(), 0);
    check(a, "quotes", "code", 'S', 8, "IF2506");

    TBiz1Unpacker v1;
    v1.Open(bytes("0001\x01" "00000001\x01" "a\x01" "7\x01"));
    EXPECT_TRUE(v1.FieldExists("a"));
    // Name and cell change but every length stays the same; the third body then changes the field
    // count.
    v1.Open(bytes("0001\x01" "00000001\x01" "b\x01" "8\x01"));
    EXPECT_FALSE(v1.FieldExists("a"));
    EXPECT_EQ(v1.GetField("b")->AsString(), QStringLiteral("8"));
    v1.Open(bytes("0002\x01" "00000001\x01" "b\x01" "c\x01" "8\x01" "9\x01"));
    EXPECT_EQ(v1.GetField("c")->AsString(), QStringLiteral("9"));
    EXPECT_EQ(v1.GetDatasetName(), QStringLiteral("0"));
}

// A field held from an earlier packet never reads the bytes of a packet read in place
// after its caller let them go.
TEST(BizUnpacker, OpenInPlaceReadsTheCallersBytesAndForgetsTheEarlierPacket) {
    TBiz1Unpacker u;
    const QByteArray first = bytes("0001\x01" "00000001\x01" "a\x01" "7\x01");
    u.Open(first);
    // Kept across the reopenings below, which all have this same layout, so the pointer must
    // follow whichever packet is open.
    TBizField* held = u.GetField("a");
    {
        const QByteArray second = bytes("0001\x01" "00000001\x01" "a\x01" "8\x01");
        u.OpenInPlace(second);
        QByteArrayView view;
        ASSERT_TRUE(u.GetField("a")->ViewCellBytes(view));
        // The cell starts after 5 bytes of field count, 9 of row count and 2 of name, 16 in all.
        // Equal addresses prove that nothing was copied.
        EXPECT_EQ(view.data(), second.constData() + 16);
        EXPECT_EQ(held->AsString(), QStringLiteral("8"));
    }
    // The second body's bytes are gone with its scope, so this reopening has to point the held
    // field back at live data before it is read.
    u.Open(first);
    EXPECT_EQ(held->AsString(), QStringLiteral("7"));
}

} // namespace
