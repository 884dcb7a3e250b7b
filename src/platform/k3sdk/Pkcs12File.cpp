#include "Pkcs12File.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

namespace k3sdk {

namespace {

// A PKCS#12 file of a certificate and its chain is a few KiB.
constexpr qint64 MaxFileSize = 1 << 20;

bool importWithQt(const QByteArray& bytes, const QByteArray& password, Pkcs12Contents& out) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QSslCertificate::importPkcs12(&buffer, &out.key, &out.certificate, &out.authorities, password);
}

// The legacy algorithms (RC2, RC4, DES) stay off for everything else in the process: they
// are loaded for one read and unloaded right after it.
bool importWithLegacyAlgorithms(const QByteArray& bytes, const QByteArray& password, Pkcs12Contents& out) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Loading one provider by hand stops the default one from loading by itself.
    OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    const bool ok = legacy && importWithQt(bytes, password, out);
    if (legacy)
        OSSL_PROVIDER_unload(legacy);
    if (base)
        OSSL_PROVIDER_unload(base);
    return ok;
}

std::string lastOpenSslError() {
    unsigned long code = 0, last = 0;
    while ((code = ERR_get_error()) != 0)
        last = code;
    if (last == 0)
        return {};
    char text[256];
    ERR_error_string_n(last, text, sizeof text);
    return text;
}

// Why a file that neither import could read failed: the password or the format.
std::string diagnose(const QByteArray& bytes, const QByteArray& password) {
    ERR_clear_error();
    BIO* bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    PKCS12* p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
    BIO_free(bio);
    if (!p12) {
        ERR_clear_error();
        return "its format is not supported (not a PKCS#12 file)";
    }
    // As the parser does: an empty password may have been written as none at all.
    const char* pass = password.constData();
    const bool macOk = !PKCS12_mac_present(p12) || PKCS12_verify_mac(p12, pass, int(password.size())) ||
                       (password.isEmpty() && PKCS12_verify_mac(p12, nullptr, 0));
    std::string reason;
    if (macOk) {
        EVP_PKEY* key = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509)* ca = nullptr;
        ERR_clear_error();
        if (PKCS12_parse(p12, pass, &key, &cert, &ca)) {
            EVP_PKEY_free(key);
            X509_free(cert);
            sk_X509_pop_free(ca, X509_free);
            reason = "its format is not supported (the key or certificate cannot be read)";
        } else {
            const std::string why = lastOpenSslError();
            reason = "its format is not supported" + (why.empty() ? std::string() : " (" + why + ")");
        }
    }
    PKCS12_free(p12);
    ERR_clear_error();
    return macOk ? reason : "the password was refused";
}

} // namespace

std::string readPkcs12(const QString& path, const QByteArray& password, Pkcs12Contents& out) {
    out = Pkcs12Contents();
    // The file's name may come from outside: only a regular file of a certificate's size is
    // read, never a device or a pipe that would exhaust memory or hang the caller.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxFileSize)
        return "the certificate file is not a regular file of a certificate's size";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "cannot read the certificate file";
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (importWithQt(bytes, password, out) || importWithLegacyAlgorithms(bytes, password, out))
        return {};
    out = Pkcs12Contents();
    return "cannot open the certificate file: " + diagnose(bytes, password);
}

} // namespace k3sdk
