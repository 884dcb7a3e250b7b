// The sounds beside the program: every file the preference and Sound.ini defaults name is
// there, plays something, is short, and the two link-loss alarms sound unlike each other and
// unlike the order sounds, so a missing link is heard without looking.

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct Wave {
    bool ok = false;
    int rate = 0;
    double seconds = 0;
    int peak = 0; // of 16-bit samples
    QByteArray hash;
};

// A plain PCM RIFF file, 16-bit mono as scripts/make-res writes them.
Wave readWave(const QString& path) {
    Wave w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray bytes = f.readAll();
    w.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return w;
    int bits = 0;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        if (at + 8 + size > bytes.size())
            return w;
        if (id == "fmt ") {
            w.rate = int(qFromLittleEndian<quint32>(body + 4));
            bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data" && bits == 16 && w.rate > 0) {
            for (qsizetype i = 0; i + 1 < size; i += 2)
                w.peak = std::max(w.peak, std::abs(int(qFromLittleEndian<qint16>(body + i))));
            w.seconds = double(size / 2) / w.rate;
            w.ok = true;
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

TEST(ShippedSounds, EveryDefaultSoundIsThereAudibleShortAndTheAlarmsAreDistinct) {
    const char* names[] = {"委托成功.WAV", "委托失败.WAV", "成交回报.WAV",
                           "撤单成功.WAV", "交易断开.wav", "行情断开.wav"};
    QList<QByteArray> hashes;
    for (const char* name : names) {
        const Wave w = readWave(QStringLiteral(QM_BIN_DIR "/res/sound/") + QString::fromUtf8(name));
        ASSERT_TRUE(w.ok) << name;
        EXPECT_GT(w.peak, 3000) << name; // audible, not a click
        EXPECT_GT(w.seconds, 0.1) << name;
        EXPECT_LT(w.seconds, 1.5) << name; // an alarm repeats: each play is short
        EXPECT_FALSE(hashes.contains(w.hash)) << name << " sounds like another";
        hashes << w.hash;
    }
}

} // namespace
