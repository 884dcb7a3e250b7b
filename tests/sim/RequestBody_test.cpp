#include "RequestBody.h"

#include "foundation/BizPacketImpl.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

QByteArray requestOfRows(int rows) {
    TBiz1Packer p;
    p.BeginPack();
    p.AddStrField("contract_code", 12);
    for (int r = 0; r < rows; ++r) {
        p.GetField("contract_code")->SetValue(QString("IF%1").arg(r));
        if (r + 1 < rows)
            p.AddRecord();
    }
    p.EndPack();
    return QByteArray(p.GetBuffer(), p.GetLength());
}

} // namespace

// Regression: a request of a few bytes declaring millions of rows of no field made the
// trade server build a row for each until memory ran out.
TEST(RequestBody, RowsWithoutFieldsOrBeyondTheBoundAreNotRead) {
    const struct {
        const char* what;
        QByteArray body;
        int version;
    } cases[] = {
        {"version 2, 7929856 rows of no field", QByteArray::fromHex("2e300000000000790000000000000000006600"), 2},
        {"version 1, 2^31 - 1 rows of no field", QByteArray::fromHex("30013231343734383336343701"), 1},
        {"version 1, 10001 rows", requestOfRows(10001), 1},
    };
    for (const auto& c : cases) {
        const RequestBody read = readRequestBody(c.body);
        EXPECT_EQ(read.version, c.version) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
        EXPECT_TRUE(read.rows.isEmpty()) << c.what;
    }
}

TEST(RequestBody, ReadsEveryRowUpToTheBound) {
    const RequestBody read = readRequestBody(requestOfRows(10000));
    EXPECT_TRUE(read.error.isEmpty());
    ASSERT_EQ(read.rows.size(), 10000);
    EXPECT_EQ(read.fieldNames, QStringList{"contract_code"});
    EXPECT_EQ(read.rows.last().value("contract_code"), "IF9999");

    // A few rows of no field carry nothing.
    const RequestBody empty = readRequestBody(QByteArray("0000\x01"
                                                         "00000003\x01"));
    EXPECT_TRUE(empty.error.isEmpty());
    EXPECT_TRUE(empty.rows.isEmpty());
}
