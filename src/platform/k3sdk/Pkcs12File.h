#pragma once
// Reading the PKCS#12 file of a TLS link (key, certificate, authorities), for both sides.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <string>

namespace k3sdk {

struct Pkcs12Contents {
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> authorities;
};

// Empty on success. Otherwise why the file cannot be used, told apart for the user: not
// a readable regular file of a certificate's size, a refused password, or a format that
// cannot be read. Files encrypted with the old RC2 scheme that many tools still write are
// read with the crypto library's legacy algorithms, switched on only for that read.
std::string readPkcs12(const QString& path, const QByteArray& password, Pkcs12Contents& out);

} // namespace k3sdk
