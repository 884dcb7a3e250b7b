// An inflated file gets the mode it is to be installed with: the installed file's, or an
// executable one for a new program.

#include "InflatedMode.h"

#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace updrift;
using namespace updrift::testing;

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

void setMode(const QString& path, mode_t mode) {
    ::chmod(QFile::encodeName(path).constData(), mode);
}

TEST(InflatedMode, TakesTheInstalledFilesModeOrMakesANewProgramExecutable) {
    const QByteArray elf = QByteArray("\x7f"
                                      "ELF") +
                           sampleBytes(100);
    struct Case {
        const char* name;
        QByteArray content;
        mode_t installed; // 0: no installed file
        mode_t expected;
    } const cases[] = {
        {"program replacing an executable", elf, 0755, 0755},
        {"text replacing an executable script", "#!/bin/sh\n", 0750, 0750},
        {"library replacing a library", elf, 0644, 0644},
        {"new program", elf, 0, 0755},
        {"new text file", "text", 0, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString inflated = dir.filePath(QStringLiteral("DownLoad/x"));
        const QString installed = dir.filePath(QStringLiteral("x"));
        ASSERT_TRUE(writeFile(inflated, c.content));
        setMode(inflated, 0644); // as a new file comes out under the usual umask
        if (c.installed) {
            ASSERT_TRUE(writeFile(installed, "old"));
            setMode(installed, c.installed);
        }
        EXPECT_TRUE(GiveInflatedMode(inflated, installed));
        EXPECT_EQ(modeOf(inflated), c.expected);
    }
}

} // namespace
