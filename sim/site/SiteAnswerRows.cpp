/*
 * Builds the plain text of a site's answers as GBK bytes. The setters fill fixed positions of row
 * 0, and plainText() joins these and appends the numbered rows; siteRefusalText() builds the other
 * form, five parts beginning with FALSE.
 */
#include "SiteAnswerRows.h"

#include "platform/Gbk.h"

#include <algorithm>

SiteAnswerRows SiteAnswerRows::pointingAt(const QString& tradeAddress, int tradePort,
                                          const QString& pushAddress, int pushPort) {
    SiteAnswerRows rows;
    rows.setTrade(QStringLiteral("模拟交易"), tradeAddress, QString::number(tradePort));
    rows.setPush(QStringLiteral("模拟主推"), pushAddress, QString::number(pushPort));
    rows.serverFields[4] = QStringLiteral("0");
    rows.serverFields[14] = QStringLiteral("0");
    return rows;
}

void SiteAnswerRows::setTrade(const QString& name, const QString& address, const QString& port) {
    serverFields[0] = name;
    serverFields[1] = address;
    serverFields[2] = port;
}

void SiteAnswerRows::setPush(const QString& name, const QString& address, const QString& port) {
    serverFields[10] = name;
    serverFields[11] = address;
    serverFields[12] = port;
}

QByteArray SiteAnswerRows::plainText(const QString& clientAddress) const {
    QStringList all;
    all.append(serverFields.join(u';'));
    // The larger of rowCount and the highest key decides: with rowCount 24 and row 30 set, count
    // is 31 and the unset rows among 1 to 30 go out empty.
    const int count = rows.isEmpty() ? rowCount : std::max(rowCount, rows.lastKey() + 1);
    for (int i = 1; i < count; ++i) {
        // A row 2 that is present but empty still wins over the client's address.
        if (i == 2 && fillClientAddress && !rows.contains(2))
            all.append(clientAddress);
        else
            all.append(rows.value(i));
    }
    return gbk::encode(all.join(u'#'));
}

QByteArray siteRefusalText(const QString& lowestVersion, const QString& offer, const QString& updateType,
                           const QString& updateAddress) {
    return gbk::encode(
        QStringList{QStringLiteral("FALSE"), lowestVersion, offer, updateType, updateAddress}.join(u'#'));
}
