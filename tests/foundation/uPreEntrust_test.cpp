/*
 * Runs the store of parked orders against a real XML file in a temporary folder. The store is
 * given the path on each call and compares the file's modification date with a today supplied by
 * the test, so tests age a file by stamping it. A file from another day is dropped before the
 * operation goes on; if it cannot be deleted, the operation fails. Additions return the new id, or
 * an empty text on failure, and files that are not valid order files must keep their bytes.
 */
#include "foundation/uPreEntrust.h"

#include "platform/Gbk.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only code and price vary between tests. The account has leading zeros, which are lost if it is
// ever handled as a number.
TPreEntrustOrder order(const QString& code, const QString& price = "68000") {
    TPreEntrustOrder o;
    o.ContractCode = code;
    o.EntrustBS = "1";
    o.FuturesDirection = "1";
    o.Price = price;
    o.Amount = "2";
    o.HedgeType = "0";
    o.UpLimitPrice = "70000";
    o.DownLimitPrice = "66000";
    o.FuturesAccount = "0012345";
    return o;
}

// Members are initialised in the order they are declared: file is built from dir, so it has to
// come after it.
class PreEntrustStore : public ::testing::Test {
public:
    // The store's today is the date the file system stamps on our writes, so only the
    // mtimes that a test sets by hand make a file look stale.
    QDate today = QDate::currentDate();
    // The lambda reads today through this at each call, so the store follows the fixture's date.
    TPreEntrustStore store{[this] { return today; }};
    QTemporaryDir dir;
    QString file = dir.filePath("PreEntrust.xml");

    QByteArray fileBytes() const {
        // A file that cannot be opened also gives empty bytes, so tests that care about a missing
        // file ask QFileInfo.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void stampFile(const QDate& day) const {
        // ReadWrite opens without truncating, so only the time changes and the stored orders stay.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    QStringList ids(const QString& filter) const {
        QStringList out;
        // The id is the first field of a listed line; the order of the lines is kept.
        for (const QString& line : store.LoadPreEntrustList(file, filter))
            out << line.section(u';', 0, 0);
        return out;
    }
};

} // namespace

TEST_F(PreEntrustStore, FirstAdditionWritesTheGbkFile) {
    TPreEntrustOrder first = order(QString::fromUtf8("白糖401"));
    first.Price = "  5321  "; // trimmed when stored
    // The time is trimmed as well, and the first id is 1.
    EXPECT_EQ(store.AddPreEntrust(file, first, " 09:30:01 "), "1");

    // The store adds the status "0", unsent, which the caller does not supply.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"gbk\"?>\n"
                                "<PreEntrust version=\"1.0\" count=\"1\">\n"
                                "  <enum id=\"1\" code=\"" +
                                gbk::encode(QString::fromUtf8("白糖401")) +
                                "\" bs=\"1\" kp=\"1\" price=\"5321\" amount=\"2\" hedge=\"0\" "
                                "time=\"09:30:01\" uplimitprice=\"70000\" downlimitprice=\"66000\" "
                                "futures_account=\"0012345\" status=\"0\" />\n"
                                "</PreEntrust>\n";
    EXPECT_EQ(fileBytes(), expected);

    const auto read = store.ReadPreEntrust(file, "1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ContractCode, QString::fromUtf8("白糖401"));
    EXPECT_EQ(read->Price, "5321");
    EXPECT_EQ(read->FuturesAccount, "0012345");
}

TEST_F(PreEntrustStore, IdsCountUpAndTheRootCountFollows) {
    EXPECT_EQ(store.AddPreEntrust(file, order("a1"), "09:00:00"), "1");
    EXPECT_EQ(store.AddPreEntrust(file, order("a2"), "09:00:01"), "2");
    EXPECT_EQ(store.AddPreEntrust(file, order("a3"), "09:00:02"), "3");
    EXPECT_TRUE(fileBytes().contains("<PreEntrust version=\"1.0\" count=\"3\">"));
    EXPECT_EQ(store.ReadPreEntrust(file, "2")->ContractCode, "a2");
}

TEST_F(PreEntrustStore, ListIsNewestFirstAndFiltersByStatus) {
    store.AddPreEntrust(file, order("a1"), "09:00:00");
    store.AddPreEntrust(file, order("a2"), "09:00:01");
    store.AddPreEntrust(file, order("a3", "68010"), "09:00:02");
    // Marks the middle entry, so the filters below can tell it from its neighbours.
    EXPECT_TRUE(store.SetPreEntrustStatus(file, "2", -1));

    // The filter is a list of statuses with a comma on both sides of each; an empty filter lets
    // every entry through.
    EXPECT_EQ(ids(",0,"), QStringList({"3", "1"}));
    EXPECT_EQ(ids(""), QStringList({"3", "2", "1"}));
    EXPECT_EQ(ids(",-1,"), QStringList({"2"}));
    // The line holds id, code, side, direction, price, amount, hedge, time, account and status,
    // each closed by ";". The two limit prices are stored but not listed.
    EXPECT_EQ(store.LoadPreEntrustList(file, ",0,").first(), "3;a3;1;1;68010;2;0;09:00:02;0012345;0;");
}

TEST_F(PreEntrustStore, MissingIdOrFileAnswersNothing) {
    EXPECT_FALSE(store.ReadPreEntrust(file, "1"));
    EXPECT_FALSE(store.SetPreEntrustStatus(file, "1", -1));
    EXPECT_TRUE(store.LoadPreEntrustList(file, "").isEmpty());
    // None of the calls above may create the file as a side effect.
    EXPECT_FALSE(QFileInfo::exists(file));

    store.AddPreEntrust(file, order("a1"), "09:00:00");
    // Saved to show that a status change for an unknown id writes nothing.
    const QByteArray before = fileBytes();
    EXPECT_FALSE(store.ReadPreEntrust(file, "7"));
    EXPECT_FALSE(store.SetPreEntrustStatus(file, "7", -1));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(PreEntrustStore, ReadTakesTheLastEntryOfAnId) {
    writeFile(
        "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<PreEntrust version=\"1.0\" count=\"2\">"
        "<enum id=\"1\" code=\"old\" status=\"0\"/><enum id=\"1\" code=\"new\" status=\"0\"/></PreEntrust>");
    const auto read = store.ReadPreEntrust(file, "1");
    ASSERT_TRUE(read);
    // With a duplicate id the later entry wins.
    EXPECT_EQ(read->ContractCode, "new");
    EXPECT_EQ(read->FuturesAccount, ""); // an entry without the attribute
}

TEST_F(PreEntrustStore, ForeignOrBrokenFilesAreLeftAlone) {
    // These files carry today's date, so they are refused for their content, not their age. Even
    // an empty file is not taken as a fresh start: adding fails and the bytes stay.
    const QByteArray contents[] = {
        "<?xml version=\"1.0\"?><Other count=\"0\"/>",
        "<PreEntrust><enum id=\"1\"",
        "",
        QByteArray("\xff\xfe\x00\x01garbage", 11),
    };
    for (const QByteArray& content : contents) {
        writeFile(content);
        EXPECT_EQ(store.AddPreEntrust(file, order("a1"), "09:00:00"), "") << content.toHex().constData();
        EXPECT_FALSE(store.ReadPreEntrust(file, "1"));
        EXPECT_FALSE(store.SetPreEntrustStatus(file, "1", -1));
        EXPECT_TRUE(store.LoadPreEntrustList(file, "").isEmpty());
        EXPECT_EQ(fileBytes(), content);
    }
}

TEST_F(PreEntrustStore, StaleFileThatCannotBeDeletedIsNeverServed) {
    store.AddPreEntrust(file, order("yesterday"), "15:00:00");
    stampFile(today.addDays(-1));
    const QFile::Permissions writable = QFile::permissions(dir.path());
    // Deleting a file needs write permission on its folder, so taking that away makes the removal
    // fail while the file itself stays readable.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    QFile probe(dir.filePath("probe"));
    if (probe.open(QIODevice::WriteOnly)) { // privileged user: permissions do not bind
        QFile::setPermissions(dir.path(), writable);
        GTEST_SKIP() << "file permissions are not enforced for this user";
    }
    EXPECT_FALSE(store.ReadPreEntrust(file, "1"));
    EXPECT_TRUE(store.LoadPreEntrustList(file, "").isEmpty());
    EXPECT_FALSE(store.SetPreEntrustStatus(file, "1", -1));
    // Adding here would put today's order next to yesterday's and give the file a new date, making
    // the old order look current.
    EXPECT_EQ(store.AddPreEntrust(file, order("today"), "09:00:00"), "");
    // Write permission has to come back before the test ends, or the temporary folder could not be
    // removed.
    QFile::setPermissions(dir.path(), writable);
    EXPECT_TRUE(fileBytes().contains("yesterday")); // left as it was, not rewritten
}

TEST_F(PreEntrustStore, ListingDeletesAFileOfAnotherDay) {
    store.AddPreEntrust(file, order("a1"), "09:00:00");
    // Stamped with noon of today, the file still counts as current: only the date is compared, not
    // the age in hours.
    stampFile(today);
    EXPECT_EQ(ids(",0,"), QStringList({"1"}));
    stampFile(today.addDays(-1));
    EXPECT_TRUE(store.LoadPreEntrustList(file, ",0,").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Orders parked yesterday must never come back as sendable, whatever the first operation
// of the day is.
TEST_F(PreEntrustStore, EveryOperationDropsYesterdaysOrders) {
    struct Step {
        const char* name;
        // Takes the fixture as an argument, because the lambdas in the table capture nothing.
        std::function<void(PreEntrustStore&)> run;
    };
    const Step steps[] = {
        {"read", [](PreEntrustStore& t) { EXPECT_FALSE(t.store.ReadPreEntrust(t.file, "1")); }},
        {"mark", [](PreEntrustStore& t) { EXPECT_FALSE(t.store.SetPreEntrustStatus(t.file, "1", -1)); }},
        {"update",
         [](PreEntrustStore& t) { EXPECT_FALSE(t.store.UpdatePreEntrust(t.file, "1", "2", "2", "1", "1")); }},
        {"add",
         [](PreEntrustStore& t) {
             // Two orders were stored before, so continuing the old file would give "3"; "1" shows
             // that numbering began again.
             EXPECT_EQ(t.store.AddPreEntrust(t.file, order("today"), "09:00:00"), "1");
             EXPECT_EQ(t.ids(""), QStringList({"1"}));
             EXPECT_EQ(t.store.ReadPreEntrust(t.file, "1")->ContractCode, "today");
         }},
    };
    for (const Step& step : steps) {
        // Each step starts from a new file, so what one operation leaves behind cannot help the
        // next to pass.
        QFile::remove(file);
        store.AddPreEntrust(file, order("yesterday"), "15:00:00");
        store.AddPreEntrust(file, order("yesterday"), "15:00:01");
        stampFile(today.addDays(-1));
        step.run(*this);
        // Holds for a deleted file too, since its bytes read as empty.
        EXPECT_FALSE(fileBytes().contains("yesterday")) << step.name;
    }
}

// A ";" inside a stored value shifted the later fields of the listed line: the grid showed
// another price, side or status than the entry that would be sent.
TEST_F(PreEntrustStore, SemicolonInAValueNeverShiftsTheListedFields) {
    store.AddPreEntrust(file, order("cu;2401", "68000;1"), "09:00:00");
    const QStringList lines = store.LoadPreEntrustList(file, ",0,");
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines.first().split(u';');
    // Ten fields and the empty part after the last ";".
    ASSERT_EQ(fields.size(), 11);
    EXPECT_EQ(fields[0], "1");
    // The listing shows the full-width semicolon U+FF1B in place of ";", so splitting still finds
    // the code at index 1.
    EXPECT_EQ(fields[1], QStringLiteral("cu\uFF1B2401"));
    EXPECT_EQ(fields[2], "1");
    EXPECT_EQ(fields[4], QStringLiteral("68000\uFF1B1"));
    EXPECT_EQ(fields[9], "0");
    // The stored entry itself keeps its text.
    EXPECT_EQ(store.ReadPreEntrust(file, "1")->ContractCode, "cu;2401");
}

TEST_F(PreEntrustStore, UpdateRewritesTheOrderFieldsOfTheLastEntryOnly) {
    store.AddPreEntrust(file, order("cu2401"), "09:00:00");
    store.AddPreEntrust(file, order("al2401"), "09:00:01");
    // The arguments after the id are side, direction, price and amount; the price is trimmed as it
    // is on adding.
    ASSERT_TRUE(store.UpdatePreEntrust(file, "2", "2", "4", " 68010 ", "5"));
    const auto edited = store.ReadPreEntrust(file, "2");
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->ContractCode, "al2401");
    EXPECT_EQ(edited->EntrustBS, "2");
    EXPECT_EQ(edited->FuturesDirection, "4");
    EXPECT_EQ(edited->Price, "68010");
    EXPECT_EQ(edited->Amount, "5");
    // Fields that are not arguments of the update keep their stored values.
    EXPECT_EQ(edited->UpLimitPrice, "70000");
    EXPECT_EQ(edited->FuturesAccount, "0012345");
    // Entry 1 must not change when entry 2 is edited.
    EXPECT_EQ(store.ReadPreEntrust(file, "1")->Price, "68000");
    EXPECT_TRUE(fileBytes().startsWith("<?xml version=\"1.0\" encoding=\"gbk\"?>"));
    // The status the update leaves alone: still listed as unsent.
    EXPECT_EQ(ids(",0,"), QStringList({"2", "1"}));

    EXPECT_FALSE(store.UpdatePreEntrust(file, "9", "1", "1", "1", "1"));
    // A well-formed file with another root is refused like a broken one and not rewritten.
    writeFile("<Other/>");
    EXPECT_FALSE(store.UpdatePreEntrust(file, "1", "1", "1", "1", "1"));
    EXPECT_EQ(fileBytes(), QByteArray("<Other/>"));
}
