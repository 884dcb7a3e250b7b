#include "CfmmcKey.h"

#include "foundation/Cl_crypt32.h"
#include "platform/Gbk.h"
#include "platform/cfmmc/CFMMCEncryptApi.h"

#include <QDir>
#include <QLibrary>
#include <array>

namespace {

// Unloads on every way out, so a refusing library never stays loaded.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const QString& path) : library_(path) { library_.load(); }
    ~LoadedLibrary() {
        if (library_.isLoaded())
            library_.unload();
    }
    QFunctionPointer resolve(const char* name) {
        return library_.isLoaded() ? library_.resolve(name) : nullptr;
    }

private:
    QLibrary library_;
};

QByteArray cText(const QString& text) {
    QByteArray bytes = gbk::encode(text);
    // An inner NUL would end the text early in the library; cut there as the library would.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

} // namespace

QString CfmmcLibraryPath(const QString& libraryFolder) {
    return QDir(libraryFolder).filePath(QString::fromLatin1(kCfmmcLibraryName) + QStringLiteral(".so"));
}

std::optional<TCfmmcLogin> MakeCfmmcLogin(const QString& libraryFolder, const TCfmmcKeyAnswer& answer) {
    if (answer.CompanyId.isEmpty() || answer.ScrambledKey.trimmed().isEmpty())
        return std::nullopt;
    // The key number travels shifted left by two bits.
    const std::int32_t keyNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(answer.KeyId) >> 2);
    const QString company = answer.CompanyId.left(9);
    // A key that does not unscramble would give a token the centre refuses: none is made.
    const std::optional<QString> key = TryDecodeText(answer.ScrambledKey.trimmed());
    if (!key || key->isEmpty())
        return std::nullopt;
    const QString account = answer.FundAccount.trimmed().left(15);

    LoadedLibrary library(CfmmcLibraryPath(libraryFolder));
    const auto encrypt = reinterpret_cast<CFMMCEncryptFn>(library.resolve(kCfmmcEntryName));
    if (!encrypt)
        return std::nullopt;
    const QByteArray keyBytes = cText(key->left(20));
    const QByteArray accountBytes = cText(account);
    const QByteArray companyBytes = cText(company);
    std::array<char, kCfmmcTokenBytes> token{};
    if (encrypt(keyNumber, keyBytes.constData(), accountBytes.constData(), companyBytes.constData(),
                token.data()) != 0)
        return std::nullopt;
    TCfmmcLogin login;
    login.CompanyId = company.trimmed();
    login.KeyId = QString::number(keyNumber);
    login.Token = gbk::fromField(token.data(), token.size()).trimmed();
    return login;
}
