#pragma once
// One module plug-in (pl_bulk, pl_codehint, pl_livepnl, pl_agentorder, pl_genorder,
// pl_unifiedauth) as its loader holds it: the library, its four entry points, the module
// window, and its callback decoded onto an IModuleHost. The module host binds all four and
// calls UnLoadDLLModule before freeing; the bridges bind three and free without it.
// GUI thread only.

#include "IModuleHost.h"
#include "PluginInterface.h"
#include "PluginLibrary.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class TModulePlugin {
public:
    enum class Binding { ModuleHost, Bridge };

    TModulePlugin(QString libName, IModuleHost& host, Binding binding);
    ~TModulePlugin();
    TModulePlugin(const TModulePlugin&) = delete;
    TModulePlugin& operator=(const TModulePlugin&) = delete;

    // Loads the library and binds its entry points; then RegSendCall.
    TPluginLibrary::LoadResult Load(const QString& folder);
    bool Loaded() const { return library_.IsLoaded() && !library_.UnloadPending(); }
    const QString& detail() const { return library_.detail(); }

    // LoadDLLModule into parent. login and init belong to the main window and outlive the
    // module, as the plug-in may keep them.
    QWidget* LoadModule(QWidget* parent, const QString& moduleName, const TLoginInfo* login,
                        const TDLLInitParam* init);
    QWidget* ModuleWindow() const { return window_; }

    // DllModuleDeal, guarded.
    void Deal(const void* data, std::int32_t len, std::int32_t code, std::intptr_t flag = 0);

    // UnLoadDLLModule (module host), then the window and the library; deferred while the
    // plug-in's own code is on the stack.
    bool Unload();
    // The plug-in's code is running below the current call (a call into it or its callback).
    bool InCall() const { return library_.InCall(); }

    // A bridge that gives the codes meanings of its own takes the callback whole instead of
    // having it decoded onto the IModuleHost.
    using RawCallback = std::function<void(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag)>;
    void SetRawCallback(RawCallback callback) { raw_ = std::move(callback); }

private:
    static void callback(void* context, void* data, std::int32_t len, std::int32_t code, std::intptr_t flag);

    IModuleHost& host_;
    Binding binding_;
    TPluginLibrary library_;
    TLoadDLLModule LoadDLLModule_ = nullptr;
    TUnLoadDLLModule UnLoadDLLModule_ = nullptr;
    TRegSendCall RegSendCall_ = nullptr;
    TDllModuleDeal DllModuleDeal_ = nullptr;
    QPointer<QWidget> window_;
    RawCallback raw_;
};
