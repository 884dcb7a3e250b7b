// A helper library is loaded for its one call and gone right after it.

#include "ConditionTestSupport.h"

#include "plugins/HelperLibrary.h"

// The two tests here put a fixture under the name pl_print.so in a temporary folder and judge
// CallHelperLibrary by its result; this one also reads what the fixture wrote and checks that the
// library is no longer mapped.
TEST(HelperLibrary, DoesItsWorkAndIsFreedRightAfter) {
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(fixturePath({}, "pl_print"), folder.filePath("pl_print.so")));
    QFile bill(folder.filePath("bill.prn"));
    ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
    bill.write("bill lines\n");
    bill.close();
    QWidget owner;
    EXPECT_EQ(CallHelperLibrary(folder.path(), "pl_print", &owner, bill.fileName(), 0x5151), THelperResult::Done);
    QFile printed(bill.fileName() + ".printed");
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // 0x5151 is 20817 in decimal, so the first line shows that the number given to the call
    // arrived whole.
    EXPECT_EQ(printed.readAll(), QByteArray("20817 1\nbill lines\n"));
    EXPECT_FALSE(isMapped(folder.filePath("pl_print.so")));
}

TEST(HelperLibrary, AMissingOrBrokenLibraryIsReportedNotCalled) {
    QTemporaryDir folder;
    EXPECT_EQ(CallHelperLibrary(folder.path(), "pl_print", nullptr, "x", 1), THelperResult::NotFound);
    ASSERT_TRUE(QFile::copy(fixturePath("notalib", "pl_trigger"), folder.filePath("pl_print.so")));
    EXPECT_EQ(CallHelperLibrary(folder.path(), "pl_print", nullptr, "x", 1), THelperResult::NotLoadable);
    // QFile::copy does not overwrite, so the broken file must go before the next fixture can take
    // its name.
    QFile::remove(folder.filePath("pl_print.so"));
    ASSERT_TRUE(QFile::copy(fixturePath({}, "pl_bulk"), folder.filePath("pl_print.so")));
    EXPECT_EQ(CallHelperLibrary(folder.path(), "pl_print", nullptr, "x", 1), THelperResult::MissingExport);
}
