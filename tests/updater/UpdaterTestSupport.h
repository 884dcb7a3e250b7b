#pragma once
// Shared pieces of the updater tests: a scripted prompt, a recording view, and folders for
// the updater (with Client.ini) and for the peers (update files).

#include "UpdaterFlow.h"
#include "foundation/ui/PromptService.h"
#include "platform/pakz.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace updrift::testing {

// The prompt service's script, with two look-ups for the assertions.
class ScriptedPrompt : public ScriptedPromptService {
public:
    bool saw(const QString& part) const {
        for (const Prompt& p : prompts())
            if (p.text.contains(part))
                return true;
        return false;
    }
    QString all() const {
        QString text;
        for (const Prompt& p : prompts())
            text += p.caption + u'|' + p.text + u'\n';
        return text;
    }
};

class RecordingView : public UpdaterView {
public:
    void AddLog(const QString& text) override { log.append(text); }
    void AddListRow(const QString& name, const QString& size, const QString& version) override {
        rows.append(name + u'|' + size + u'|' + version);
    }
    void ShowPage(int p) override { page = p; }
    void SetListHint(const QString& text) override { listHint = text; }
    void SetDownloadHint(const QString& text) override { downloadHint = text; }
    void SetDownFileName(const QString& text) override { fileName = text; }
    void SetProgress(int percent) override { progress.append(percent); }
    void CloseWindow() override { closed = true; }

    bool logged(const QString& part) const {
        for (const QString& line : log)
            if (line.contains(part))
                return true;
        return false;
    }

    QStringList log;
    QStringList rows;
    QList<int> progress;
    QString listHint, downloadHint, fileName;
    int page = -1;
    bool closed = false;
};

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that do not compress to almost nothing, so a ".Zzip" has a real size.
inline QByteArray sampleBytes(qsizetype n, int seed = 1) {
    QByteArray bytes(n, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (qsizetype i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(i % 3 == 0 ? 'a' + x % 4 : x & 0xFF);
    }
    return bytes;
}

inline QString clientIni(int type, const QString& url) {
    return QStringLiteral("[在线升级]\r\nDownLoadType=%1\r\nURL=%2\r\n").arg(type).arg(url);
}

} // namespace updrift::testing

#include "foundation/uSDK.h"
#include "platform/Gbk.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace updrift::testing {

// Runs the event loop until pred holds or the deadline passes.
template <class Pred> bool waitFor(Pred pred, int milliseconds = 20000) {
    QDeadlineTimer deadline(milliseconds);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    return true;
}

// The updater's folder: Client.ini, the Replacer fixture, DownLoad/.
struct AppFolder {
    QTemporaryDir dir;
    QString path() const { return dir.path() + u'/'; }
    QString download(const QString& name = {}) const { return path() + QStringLiteral("DownLoad/") + name; }
    void writeIni(int type, const QString& url) const {
        writeFile(path() + QStringLiteral("Client.ini"), gbk::encode(clientIni(type, url)));
    }
    void installReplacer() const {
        QFile::copy(QStringLiteral(QM_REPLACER_FIXTURE), path() + QStringLiteral("Replacer"));
    }
    QString record() const { return path() + QStringLiteral("replacer-record.txt"); }
};

} // namespace updrift::testing
