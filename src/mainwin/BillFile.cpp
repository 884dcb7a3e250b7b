/*
 * Saves a bill as a GBK text file with translated wording and uniform line ends, and proposes a
 * file name for it.
 */
#include "BillFile.h"

#include "foundation/uTranslation.h"
#include "platform/Gbk.h"

#include <QSaveFile>

bool BillFile::Write(const QString& path, const QString& accumulated) {
    QString text = TranslateTradeWords(accumulated);
    // Reduced to "\n" first, as a direct replacement would turn an existing "\r\n" into "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    // QSaveFile replaces the target only in commit(), so a failed write leaves an earlier bill
    // intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(gbk::encode(text));
    return file.commit();
}

QString BillFile::ProposedName(bool monthly, const QDate& date) {
    return monthly ? date.toString(QStringLiteral("yyyyMM")) + TranslateText(QStringLiteral("月帐单"), kTransMsg) +
                         QStringLiteral(".txt")
                   : date.toString(QStringLiteral("yyyyMMdd")) + TranslateText(QStringLiteral("日帐单"), kTransMsg) +
                         QStringLiteral(".txt");
}
