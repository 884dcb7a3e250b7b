/*
 * Reads version notes from the running test program and from files that carry none, where the
 * result must be nullopt.
 */
#include "platform/VersionNote.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(VersionNote, ReadsTheNoteOfThisProgram) {
    EXPECT_EQ(version_note::readOwn(), std::optional<QString>("9.8.7.6"));
}

TEST(VersionNote, FilesWithoutANoteGiveNothing) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.txt");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is split so that the E is not read as a further hex digit of \x7f.
    f.write("\x7f" "ELF junk that is far too short");
    f.close();
    EXPECT_EQ(version_note::read(plain), std::nullopt);
    EXPECT_EQ(version_note::read(dir.filePath("missing")), std::nullopt);
    EXPECT_EQ(version_note::read("/bin/sh"), std::nullopt);  // an ELF file of someone else
}

} // namespace
