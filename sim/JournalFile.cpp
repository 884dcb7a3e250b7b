/*
 * Formats journal entries as single lines of text and appends them to a file that tests can read
 * meanwhile. write() builds the line with line(), which masks secret values and escapes the rest,
 * and then holds the mutex for the file access alone.
 */
#include "JournalFile.h"

#include <QFile>

namespace sim {

namespace {

// Tabs and line ends inside a value would split the line; they are written escaped.
QString escaped(QString value) {
    // Backslashes go first: done later, this step would double the backslash that a tab's escape
    // has just added.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

} // namespace

JournalFile::~JournalFile() {
    if (file_)
        std::fclose(file_);
}

bool JournalFile::open(const QString& path, QString* error) {
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    // When this fails, file_ is null and write() drops its entries.
    file_ = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file_ && error)
        *error = QStringLiteral("cannot write the journal %1").arg(path);
    return file_ != nullptr;
}

bool JournalFile::isSecretField(const QString& name) {
    // A match anywhere in the name counts, in either case: "NewPwd" is masked.
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("pass")) || lower.contains(QLatin1String("pwd"));
}

QByteArray JournalFile::line(const JournalEntry& entry) {
    QString text = QString::number(entry.timeMs) + QLatin1Char('\t') +
                   (entry.channel == Channel::Trade ? QStringLiteral("trade") : QStringLiteral("push")) +
                   QLatin1Char('\t') + QString::number(entry.functionNo);
    // Without rows, each field name is still written, with an empty value unless it is masked.
    const QMap<QString, QString> row = entry.rows.isEmpty() ? QMap<QString, QString>() : entry.rows.first();
    for (const QString& name : entry.fieldNames) {
        const QString value = isSecretField(name) ? QStringLiteral("***") : escaped(row.value(name));
        text += QLatin1Char('\t') + escaped(name) + QLatin1Char('=') + value;
    }
    return text.toUtf8();
}

void JournalFile::write(const JournalEntry& entry) {
    const QByteArray text = line(entry) + '\n';
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    std::fwrite(text.constData(), 1, std::size_t(text.size()), file_);
    std::fflush(file_);
}

} // namespace sim
