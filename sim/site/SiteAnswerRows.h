#pragma once
// The plain text of a site answer as a site writes it: row 0's ";"-separated server
// fields, then the further rows, joined by "#". Tests set any field to any text, bad
// ports included.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct SiteAnswerRows {
    // Row 0 fields 0 to 17; fields 3, 8, 9 and 13 are unused by the client.
    QStringList serverFields = QStringList(18, QString());
    // Further rows by number; rows up to rowCount - 1 that are not set are written empty.
    QMap<int, QString> rows;
    int rowCount = 24;
    // Row 2 is filled with the client's address as this site sees it unless set in rows.
    bool fillClientAddress = true;

    // A complete answer naming the two servers (safe level "0", no certificates).
    static SiteAnswerRows pointingAt(const QString& tradeAddress, int tradePort, const QString& pushAddress,
                                     int pushPort);

    void setTrade(const QString& name, const QString& address, const QString& port);
    void setPush(const QString& name, const QString& address, const QString& port);

    // GBK bytes; clientAddress goes to row 2 when fillClientAddress and row 2 is unset.
    QByteArray plainText(const QString& clientAddress = {}) const;
};

// "FALSE", then the lowest accepted version, "0" or "1" (or anything), update type and
// address.
QByteArray siteRefusalText(const QString& lowestVersion, const QString& offer, const QString& updateType,
                           const QString& updateAddress);
