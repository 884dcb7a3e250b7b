#include "login/ProxyLogin.h"

#include "platform/proxylogin/ProxyLoginAbi.h"

#include <QLibrary>

namespace {

class LibraryProxy : public IProxyLogin {
public:
    LibraryProxy(std::unique_ptr<QLibrary> library, const QmProxyClass* cls, void* object)
        : library_(std::move(library)), class_(cls), object_(object) {}
    ~LibraryProxy() override {
        class_->Stop(object_);
        class_->Destroy(object_);
        // The library stays loaded: objects of its classes may still wait in the event queue.
    }
    int Start(const QString& proxyAddress, int proxyPort, const QString& siteAddress, int sitePort,
              const QString& user, const QString& password, int type) override {
        return class_->Start(object_, proxyAddress.toUtf8().constData(), proxyPort,
                             siteAddress.toUtf8().constData(), sitePort, user.toUtf8().constData(),
                             password.toUtf8().constData(), type);
    }
    void Stop() override { class_->Stop(object_); }

private:
    std::unique_ptr<QLibrary> library_;
    const QmProxyClass* class_;
    void* object_;
};

} // namespace

std::unique_ptr<IProxyLogin> LoadProxyLogin(const QString& programFolder, ProxyLoadError* error) {
    auto set = [&](ProxyLoadError e) {
        if (error)
            *error = e;
    };
    auto library = std::make_unique<QLibrary>(programFolder + QStringLiteral("/pl_proxylogin.so"));
    if (!library->load()) {
        set(ProxyLoadError::NoLibrary);
        return nullptr;
    }
    auto reg = reinterpret_cast<RegProxyFn>(library->resolve("RegProxy"));
    if (!reg) {
        set(ProxyLoadError::NoEntry);
        return nullptr;
    }
    const QmProxyClass* cls = reg();
    void* object = cls && cls->size >= sizeof(QmProxyClass) && cls->Create ? cls->Create() : nullptr;
    if (!object) {
        set(ProxyLoadError::NoObject);
        return nullptr;
    }
    set(ProxyLoadError::None);
    return std::make_unique<LibraryProxy>(std::move(library), cls, object);
}
