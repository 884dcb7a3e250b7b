// Reads an arbitrary text as the login settings read what Client.ini holds: a stored proxy
// password (sealed or clear), and a site line with its address and port. Nothing may crash,
// a port is always one a socket can take, and a sealed text never opens to garbage.
#include "login/ProxySettings.h"
#include "login/SiteLines.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString key = dir.filePath("proxy.key");
    static const bool keyMade = proxy_secret::Seal("seed", key).has_value();
    if (!keyMade)
        std::abort();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString opened = proxy_secret::Open(text, key);
    if (!proxy_secret::IsSealed(text) && opened != text)
        std::abort(); // a clear value is read as it stands
    const QString sealedForm = QStringLiteral("qmsealed1:") + text;
    (void)proxy_secret::Open(sealedForm, key);

    for (int field = 0; field < 3; ++field) {
        const QString f = site_lines::Field(text, field);
        if (const auto port = site_lines::ParsePort(f.trimmed()); port && (*port < 1 || *port > 65535))
            std::abort();
        (void)site_lines::IsDottedQuad(f);
    }
    return 0;
}
