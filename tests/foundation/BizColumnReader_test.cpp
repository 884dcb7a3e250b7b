// The column reader against the typed cursor over the same bytes: every value, every byte
// view and every refusal the same, for the packets it reads in one pass (one dataset of text
// cells) and for those it hands to the packet's reader (raw and one-byte fields, more
// datasets, a NUL inside a version-1 item, malformed and truncated bodies).
#include "foundation/BizColumnReader.h"
#include "foundation/BizPacket2Impl.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using biz_plain::Version;

template <std::size_t N> QByteArray bytes(const char (&text)[N]) {
    return QByteArray(text, qsizetype(N - 1));
}

std::unique_ptr<BizUnpackerBase> readerOf(Version version) {
    if (version == Version::V1)
        return std::make_unique<TBiz1Unpacker>();
    return std::make_unique<TBiz2Unpacker>();
}

std::unique_ptr<BizPackerBase> writerOf(Version version) {
    if (version == Version::V1)
        return std::make_unique<TBiz1Packer>();
    return std::make_unique<TBiz2Packer>();
}

const char* nameOf(Version version) {
    return version == Version::V1 ? "v1" : "v2";
}

// Every way to read each named column, and a name no packet has.
struct Reads {
    std::vector<QString> names;
    std::vector<int> decimals = {0, 1, 2, 3, 7, 8, 15, 16, 18, 19, -1};
};

// Opens body with the packet's reader (cursor) and with a column reader declaring every read
// of `reads`, and checks that they give the same: refusal, counts, every value, every view.
// The body is copied into a buffer of exactly its size, so a read past it is past the allocation.
// Gives whether the column reader read the packet in one pass.
bool expectSameAsCursor(QByteArrayView body, Version version, const Reads& reads, const std::string& what) {
    SCOPED_TRACE(what + " " + nameOf(version));
    const std::vector<char> own(body.begin(), body.end());
    const QByteArrayView in(own.data(), qsizetype(own.size()));

    auto reader = readerOf(version);
    bool refused = false;
    try {
        reader->OpenInPlace(in);
    } catch (const BizOpenFail&) {
        refused = true;
    }
    BizColumnReader columns(version);
    struct Declared {
        int column;
        int field;
        char kind;
        int decimals;
    };
    std::vector<Declared> declared;
    const BizCursor cursor(*reader);
    for (const QString& name : reads.names) {
        const int field = cursor.Column(name);
        declared.push_back({columns.AddInt(name), field, 'I', 0});
        declared.push_back({columns.AddBytes(name), field, 'B', 0});
        for (int d : reads.decimals)
            declared.push_back({columns.AddUnits(name, d), field, 'U', d});
    }
    if (refused) {
        EXPECT_THROW(columns.Open(in), BizOpenFail);
        EXPECT_EQ(columns.RowCount(), 0);
        EXPECT_EQ(columns.ReadBlock(), 0);
        return false;
    }
    EXPECT_NO_THROW(columns.Open(in));
    EXPECT_EQ(columns.FieldCount(), cursor.FieldCount());
    EXPECT_EQ(columns.RowCount(), cursor.RowCount());
    if (columns.RowCount() != cursor.RowCount())
        return false;
    BizCursor rows(*reader);
    int read = 0;
    while (const int n = columns.ReadBlock()) {
        EXPECT_EQ(columns.BlockFirstRow(), read);
        for (int i = 0; i < n; ++i, rows.Next()) {
            for (const Declared& d : declared) {
                EXPECT_EQ(columns.Has(d.column), d.field >= 0);
                const QByteArrayView expected = rows.Bytes(d.field);
                const QByteArrayView got = columns.Bytes(d.column, i);
                EXPECT_EQ(got.data() - in.data(), expected.data() - in.data())
                    << "row " << rows.Row() << " field " << d.field;
                EXPECT_EQ(got.size(), expected.size()) << "row " << rows.Row() << " field " << d.field;
                const std::optional<std::int64_t> value = d.kind == 'I'   ? rows.Int(d.field)
                                                          : d.kind == 'U' ? rows.Units(d.field, d.decimals)
                                                                          : std::nullopt;
                EXPECT_EQ(columns.Value(d.column, i), value)
                    << "row " << rows.Row() << " field " << d.field << " kind " << d.kind << " decimals "
                    << d.decimals << " cell \"" << expected.toByteArray().toStdString() << '"';
                EXPECT_EQ(columns.Values(d.column)[i], value.value_or(0));
                EXPECT_EQ(columns.Present(d.column)[i], value.has_value());
            }
        }
        read += n;
    }
    EXPECT_EQ(read, cursor.RowCount());
    EXPECT_TRUE(rows.AtEnd());
    return columns.InOnePass();
}

// One dataset of text fields (numbers as the writers send them and texts that look like
// numbers), through the field path.
QByteArray textPacket(Version version, const std::vector<QString>& names, const std::vector<std::vector<BizValue>>& rows,
                      const std::vector<char>& types) {
    auto p = writerOf(version);
    p->BeginPack();
    for (std::size_t f = 0; f < names.size(); ++f)
        p->AddField(names[f], types[f], types[f] == 'R' ? 64 : 32, types[f] == 'F' ? 2 : 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t f = 0; f < names.size(); ++f)
            p->GetField(int(f))->SetValue(rows[r][f]);
        if (r + 1 < rows.size())
            p->AddRecord();
    }
    p->EndPack();
    return QByteArray(p->GetBuffer(), p->GetLength());
}

// Cells in every form the number rules tell apart.
const std::vector<const char*>& numberForms() {
    static const std::vector<const char*> forms = {
        "42", "-7", "+3", " 12 ", "\t5", "0", "-0", "007", "12.5", "-12.5", "0.125", "0.1255", ".5", "5.", "3456.50",
        "3706.25", "1234567890123456", "12345678901234567", "9223372036854775807", "-9223372036854775808",
        "9223372036854775808", "922337203685477580.8", "92233720368547758.07", "1e5", "1.2.3", "12a", "--1", "1 2",
        "", " ", "-", ".", "nan", "0x10", "IF2506", "99999999.99999999", "-0.00000001", "1.000000000000000000"};
    return forms;
}

TEST(BizColumnReader, GivesTheCursorsValueForEveryFormOfNumberCell) {
    for (Version version : {Version::V1, Version::V2}) {
        std::vector<std::vector<BizValue>> rows;
        for (const char* form : numberForms())
            rows.push_back({BizValue(QString::fromLatin1(form)), BizValue(QString::fromLatin1(form).append("0"))});
        const QByteArray body = textPacket(version, {"a", "b"}, rows, {'S', 'S'});
        EXPECT_TRUE(expectSameAsCursor(body, version, Reads{{"a", "b", "missing"}}, "number forms"));
    }
}

TEST(BizColumnReader, ReadsTheTypedFieldsOfAnAnswerAcrossBlocks) {
    for (Version version : {Version::V1, Version::V2}) {
        std::vector<std::vector<BizValue>> rows;
        for (int r = 0; r < 3 * BizColumnReader::kBlockRows + 5; ++r)
            rows.push_back({BizValue(std::int64_t{3000000000} + r), BizValue(3456.5 + r * 0.25),
                            BizValue(QString::fromUtf8("IF25%1 买入开仓").arg(r % 12))});
        const QByteArray body = textPacket(version, {"n", "p", "s"}, rows, {'I', 'F', 'S'});
        EXPECT_TRUE(expectSameAsCursor(body, version, Reads{{"n", "p", "s"}}, "answer"));

        BizColumnReader columns(version);
        const int n = columns.AddInt("n"), p = columns.AddUnits("p", 2), s = columns.AddBytes("s");
        columns.Open(body);
        ASSERT_EQ(columns.ReadBlock(), BizColumnReader::kBlockRows);
        EXPECT_EQ(columns.Value(n, 1), 3000000001);
        EXPECT_EQ(columns.Value(p, 1), 345675);
        EXPECT_TRUE(columns.Bytes(s, 1).startsWith("IF251 ")) << "GBK bytes as sent";
        EXPECT_EQ(columns.Value(s, 1), std::nullopt) << "a bytes column gives no number";
        EXPECT_EQ(columns.Value(n, BizColumnReader::kBlockRows), std::nullopt) << "past the block";
        EXPECT_EQ(columns.Value(n, -1), std::nullopt);
        EXPECT_TRUE(columns.Bytes(s, BizColumnReader::kBlockRows).isEmpty());
        const BizColumnBytes texts = columns.BytesOf(s);
        ASSERT_EQ(texts.size(), BizColumnReader::kBlockRows);
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].data(), columns.Bytes(s, i).data());
            EXPECT_EQ(texts[i].size(), columns.Bytes(s, i).size());
        }
        EXPECT_TRUE(texts[texts.size()].isEmpty());
        const int missing = columns.AddBytes("missing");
        EXPECT_TRUE(columns.BytesOf(missing)[0].isEmpty());
        EXPECT_EQ(columns.BytesOf(99).size(), 0);
        EXPECT_FALSE(columns.Has(99));
        EXPECT_EQ(columns.Value(99, 0), std::nullopt);
    }
}

// A wide dataset takes fewer rows a block; each block still starts where the last one ended.
TEST(BizColumnReader, AWideDatasetIsReadInSmallerBlocks) {
    for (Version version : {Version::V1, Version::V2}) {
        std::vector<QString> names;
        std::vector<char> types;
        for (int f = 0; f < 300; ++f) {
            names.push_back(QStringLiteral("f%1").arg(f));
            types.push_back(f % 2 ? 'I' : 'S');
        }
        std::vector<std::vector<BizValue>> rows(20);
        for (int r = 0; r < 20; ++r)
            for (int f = 0; f < 300; ++f)
                rows[r].push_back(f % 2 ? BizValue(std::int64_t{r * 1000 + f}) : BizValue(QStringLiteral("t%1").arg(r)));
        const QByteArray body = textPacket(version, names, rows, types);
        EXPECT_TRUE(expectSameAsCursor(body, version, Reads{{"f0", "f1", "f299", "f150"}, {0, 2}}, "wide"));
    }
}

// Packets the reader hands to the packet's reader: the values are still the cursor's.
TEST(BizColumnReader, OtherPacketsReadAsTheCursorReadsThem) {
    // Version 2 with raw and one-byte fields, built by hand: n 'I', r 'R' (width 4), c 'C'.
    const QByteArray descriptors = "n" + QByteArray::fromHex("00") + "I" + QByteArray::fromHex("00000014 00") + //
                                   "r" + QByteArray::fromHex("00") + "R" + QByteArray::fromHex("00000004 00") + //
                                   "c" + QByteArray::fromHex("00") + "C" + QByteArray::fromHex("00000001 00");
    const QByteArray cells = "42" + QByteArray::fromHex("00 00000003 0a00ff 00") + "B" + QByteArray::fromHex("00") +
                             " -7 " + QByteArray::fromHex("00 00000000 00") + "7" + QByteArray::fromHex("00");
    const QByteArray data = descriptors + cells;
    QByteArray header(16, '\0');
    header[3] = 3;
    header[7] = 2;
    header[11] = char(data.size());
    const QByteArray typed = QByteArray::fromHex("21 01 03 00") + header + data;
    EXPECT_FALSE(expectSameAsCursor(typed, Version::V2, Reads{{"n", "r", "c"}}, "raw and one-byte"));

    // Two datasets: the first one is read.
    TBiz2Packer two;
    two.BeginPack();
    two.AddIntField("a");
    two.GetField("a")->SetValue(std::int64_t{5});
    two.NewDataset("second", 1);
    two.AddIntField("b");
    two.GetField("b")->SetValue(std::int64_t{6});
    two.EndPack();
    expectSameAsCursor(QByteArrayView(two.GetBuffer(), two.GetLength()), Version::V2, Reads{{"a", "b"}}, "two datasets");

    expectSameAsCursor(bytes("0001\x01" "00000001\x01" "a\x01" "7\x01" "0001\x01" "00000001\x01" "b\x01" "8\x01"),
                       Version::V1, Reads{{"a", "b"}}, "two version-1 datasets");
    expectSameAsCursor(bytes("0002\x01" "00000001\x01" "a\x01" "b\x01" "12\x01" "x\0yz\x01"), Version::V1,
                       Reads{{"a", "b"}}, "a NUL inside a version-1 item");
    expectSameAsCursor(bytes("0002\x01" "00000001\x01" "a\x01" "b\0c\x01" "12\x01" "xyz\x01"), Version::V1,
                       Reads{{"a", "b"}}, "a NUL inside a version-1 name");
    expectSameAsCursor(bytes("0001\x01" "00000003\x01" "a\x01" "1\x01" "2\x01"), Version::V1, Reads{{"a"}},
                       "a version-1 body one cell short");
    expectSameAsCursor(bytes("0001\x01" "00000000\x01" "a\x01"), Version::V1, Reads{{"a"}}, "no rows");
    expectSameAsCursor(bytes("0000\x01" "00000009\x01"), Version::V1, Reads{{"a"}}, "rows without fields");
    expectSameAsCursor(QByteArrayView(), Version::V1, Reads{{"a"}}, "empty v1");
    expectSameAsCursor(QByteArrayView(), Version::V2, Reads{{"a"}}, "empty v2");
    expectSameAsCursor(QByteArray::fromHex("21 00 03"), Version::V2, Reads{{"a"}}, "no datasets");
}

// Every shorter body, and every body with one more cell's worth of trailing bytes, against
// the packet's reader: a cut is refused (or read) exactly as it is, never read past.
TEST(BizColumnReader, RefusesEveryTruncationAsThePacketsReaderDoes) {
    for (Version version : {Version::V1, Version::V2}) {
        std::vector<std::vector<BizValue>> rows;
        for (int r = 0; r < 3; ++r)
            rows.push_back({BizValue(std::int64_t{-1200} + r), BizValue(12.25 * r), BizValue(QStringLiteral("x%1").arg(r))});
        const QByteArray body = textPacket(version, {"n", "p", "s"}, rows, {'I', 'F', 'S'});
        for (qsizetype cut = 0; cut < body.size(); ++cut)
            EXPECT_FALSE(expectSameAsCursor(body.first(cut), version, Reads{{"n", "p", "s"}, {2}}, "cut at " + std::to_string(cut)));
        EXPECT_TRUE(expectSameAsCursor(body, version, Reads{{"n", "p", "s"}, {2}}, "whole"));
        const char terminator = version == Version::V1 ? '\x01' : '\0';
        expectSameAsCursor(body + "9" + terminator, version, Reads{{"n", "p", "s"}, {2}}, "a cell too many");
        expectSameAsCursor(body + "9", version, Reads{{"n", "p", "s"}, {2}}, "bytes after the last cell");
    }
}

// A receiver keeps one column reader across packets: a changed layout (another name, order
// or count) is read afresh, the same layout keeps its columns.
TEST(BizColumnReader, FollowsTheLayoutFromPacketToPacket) {
    for (Version version : {Version::V1, Version::V2}) {
        BizColumnReader columns(version);
        const int a = columns.AddInt("a");
        const QByteArray first = textPacket(version, {"a", "b"}, {{BizValue(QStringLiteral("1")), BizValue(QStringLiteral("2"))}}, {'S', 'S'});
        const QByteArray swapped = textPacket(version, {"b", "a"}, {{BizValue(QStringLiteral("1")), BizValue(QStringLiteral("2"))}}, {'S', 'S'});
        const QByteArray renamed = textPacket(version, {"c", "b"}, {{BizValue(QStringLiteral("1")), BizValue(QStringLiteral("2"))}}, {'S', 'S'});
        for (int round = 0; round < 2; ++round) {
            columns.Open(first);
            ASSERT_EQ(columns.ReadBlock(), 1);
            EXPECT_EQ(columns.Value(a, 0), 1);
            columns.Open(swapped);
            ASSERT_EQ(columns.ReadBlock(), 1);
            EXPECT_EQ(columns.Value(a, 0), 2);
            columns.Open(renamed);
            EXPECT_FALSE(columns.Has(a));
            ASSERT_EQ(columns.ReadBlock(), 1);
            EXPECT_EQ(columns.Value(a, 0), std::nullopt);
        }
        // A column declared while a packet is open is found in it.
        columns.Open(first);
        const int b = columns.AddBytes("b");
        ASSERT_EQ(columns.ReadBlock(), 1);
        EXPECT_EQ(columns.Bytes(b, 0), QByteArrayView("2"));
    }
}

// Random packets of random number-like and text cells, some of them mangled (a byte changed,
// cut short or lengthened): every value and every refusal is the cursor's.
TEST(BizColumnReader, RandomPacketsReadAsTheCursorReadsThem) {
    std::mt19937 random(16);
    int inOnePass = 0;
    const std::string alphabet = " \t+-.0123456789e";
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    for (int round = 0; round < 3000; ++round) {
        const Version version = round % 2 ? Version::V1 : Version::V2;
        const int fieldCount = 1 + int(random() % 6);
        const int rowCount = int(random() % 90);
        std::vector<QString> names;
        std::vector<char> types;
        for (int f = 0; f < fieldCount; ++f) {
            names.push_back(QStringLiteral("f%1").arg(random() % 8)); // repeated names find the first
            const int pick = int(random() % 10);
            types.push_back(pick < 2 ? 'I' : pick < 4 ? 'F' : pick == 4 && version == Version::V2 ? 'R' : 'S');
        }
        std::vector<std::vector<BizValue>> rows{std::size_t(rowCount)};
        for (auto& row : rows) {
            for (int f = 0; f < fieldCount; ++f) {
                if (types[f] == 'I') {
                    row.push_back(BizValue(std::int64_t(random()) * (chance(50) ? 1 : -1) * (chance(30) ? 1000000007 : 1)));
                } else if (types[f] == 'F') {
                    row.push_back(BizValue(double(std::int64_t(random() % 2000000) - 1000000) / 100));
                } else if (types[f] == 'R') {
                    row.push_back(BizValue::bytes(QByteArray(int(random() % 5), '7')));
                } else if (chance(50)) {
                    row.push_back(BizValue(QString::fromLatin1(numberForms()[random() % numberForms().size()])));
                } else {
                    std::string text(random() % 24, ' ');
                    for (char& c : text)
                        c = alphabet[random() % alphabet.size()];
                    row.push_back(BizValue(QString::fromStdString(text)));
                }
            }
        }
        QByteArray body = rowCount > 0 ? textPacket(version, names, rows, types) : textPacket(version, names, {}, types);
        if (chance(30) && !body.isEmpty()) {
            const int how = int(random() % 3);
            if (how == 0)
                body[qsizetype(random() % body.size())] = char(random() % 4 == 0 ? random() % 3 : '0' + random() % 10);
            else if (how == 1)
                body.truncate(qsizetype(random() % body.size()));
            else
                body.append(QByteArray(1 + int(random() % 3), char(random() % 2 ? '5' : (version == Version::V1 ? 1 : 0))));
        }
        std::vector<QString> wanted = names;
        wanted.push_back(QStringLiteral("none"));
        inOnePass += expectSameAsCursor(body, version, Reads{wanted, {0, 1, 2, 3, 8}}, "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
    // Both ways of reading were compared, not only the packet reader's.
    EXPECT_GT(inOnePass, 1000);
    EXPECT_LT(inOnePass, 2900);
}

} // namespace
