// Our build of the certificate library. It keeps no certificate devices: what it holds
// comes from CVICA.ini beside the library, read when a window registers:
//   [Certificates]
//   Kinds=USB钥匙;文件证书      kind names, ";"-separated (none: no certificates found)
//   Password=...               the private-key password every kind accepts
//   DaysToExpiry=365           days the certificates stay valid (below 0: expired)
//   NoticeBelowDays=30         a validity notice is posted when the days are at most this
// A wrong password posts the wrong-password notice and refuses without a message (the
// notice says it); an expired certificate or an unknown kind refuses with a message.

#include "platform/cvica/CVICA.h"

#include "comm/WindowMessages.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariant>

#include <cstring>
#include <dlfcn.h>

namespace {

struct Config {
    QStringList kinds;
    QString password;
    int daysToExpiry = 365;
    int noticeBelowDays = 30;
};

QString libraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

Config readConfig() {
    const IniFile ini(libraryFolder() + QStringLiteral("/CVICA.ini"));
    const QString section = QStringLiteral("Certificates");
    Config c;
    const QString kinds = ini.readString(section, QStringLiteral("Kinds"));
    for (const QString& k : kinds.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        c.kinds.append(k.trimmed());
    c.password = ini.readString(section, QStringLiteral("Password"));
    c.daysToExpiry = int(ini.readInteger(section, QStringLiteral("DaysToExpiry"), 365));
    c.noticeBelowDays = int(ini.readInteger(section, QStringLiteral("NoticeBelowDays"), 30));
    return c;
}

void copyOut(const QString& text, char* buffer, std::int32_t length) {
    if (!buffer || length <= 0)
        return;
    const QByteArray bytes = gbk::encodeCut(text, length);
    std::memcpy(buffer, bytes.constData(), std::size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
}

QString copyIn(const char* text, std::int32_t length) {
    if (!text || length <= 0)
        return {};
    return gbk::decode(QByteArrayView(text, qsizetype(::strnlen(text, std::size_t(length)))));
}

struct Checker : CvicaChecker {
    Config config;
    QPointer<QObject> window;
    QPointer<QObject> label;

    // The library's notices carry their own word in wParam, not the client's fixed tag.
    void notify(int message, std::intptr_t wParam, std::intptr_t lParam) const {
        if (window)
            QCoreApplication::postEvent(window, new WindowMessageEvent(message, wParam, lParam));
    }
    void hint(const QString& text) const {
        if (label)
            label->setProperty("text", text);
    }
};

std::int32_t listKinds(CvicaChecker* self, char* buffer, std::int32_t bufferLength, std::int32_t* count) {
    const auto* checker = static_cast<Checker*>(self);
    copyOut(checker->config.kinds.join(QLatin1Char(';')), buffer, bufferLength);
    if (count)
        *count = std::int32_t(checker->config.kinds.size());
    return 1;
}

std::int32_t verify(CvicaChecker* self, std::int32_t kindIndex, const char* fundAccount, std::int32_t fundAccountLength,
                    const char* clientName, std::int32_t clientNameLength, const char* password,
                    std::int32_t passwordLength, char* message, std::int32_t messageLength) {
    auto* checker = static_cast<Checker*>(self);
    const Config& c = checker->config;
    if (kindIndex < 0 || kindIndex >= c.kinds.size()) {
        copyOut(QStringLiteral("未找到所选类型的证书"), message, messageLength);
        return 0;
    }
    if (copyIn(fundAccount, fundAccountLength).isEmpty()) {
        copyOut(QStringLiteral("资金账号为空"), message, messageLength);
        return 0;
    }
    (void)copyIn(clientName, clientNameLength);
    if (c.password.isEmpty() || copyIn(password, passwordLength) != c.password) {
        checker->hint(QStringLiteral("证书验证未通过"));
        checker->notify(kCvicaPasswordNotice, kCvicaPasswordNoticeW, 1);
        return 0;
    }
    if (c.daysToExpiry < 0) {
        copyOut(QStringLiteral("数字证书已过期"), message, messageLength);
        return 0;
    }
    if (c.daysToExpiry <= c.noticeBelowDays)
        checker->notify(kCvicaExpiryNotice, kCvicaExpiryNoticeW, c.daysToExpiry);
    checker->hint(QString());
    return 1;
}

void release(CvicaChecker* self) {
    delete static_cast<Checker*>(self);
}

constexpr CvicaCheckerOps kOps{&listKinds, &verify, &release};

struct Factory : CvicaFactory {
    QPointer<QObject> window;
};

CvicaChecker* createChecker(CvicaFactory* self, void* hintLabel) {
    auto* checker = new Checker;
    checker->ops = &kOps;
    checker->config = readConfig();
    checker->window = static_cast<Factory*>(self)->window;
    checker->label = static_cast<QObject*>(hintLabel);
    return checker;
}

} // namespace

extern "C" __attribute__((visibility("default"))) CvicaFactory* RegCAInterface(void* window) {
    // One factory per library load; the latest registration names the window.
    static Factory factory;
    factory.CreateChecker = &createChecker;
    factory.window = static_cast<QObject*>(window);
    return &factory;
}
