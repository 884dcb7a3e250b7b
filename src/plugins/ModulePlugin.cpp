/*
 * Wraps one module library: Load binds the entry points and registers the callback, LoadModule
 * creates the window, Deal sends data in and Unload releases it all. Each call into the library,
 * and each callback out of it, runs inside a CallScope and a catch-all, so the library knows when
 * plug-in code is on the stack and no exception crosses the boundary. Callbacks go to the raw
 * handler if one is set, otherwise through DispatchModuleCallback to the host.
 */
#include "ModulePlugin.h"

#include "platform/Gbk.h"

TModulePlugin::TModulePlugin(QString libName, IModuleHost& host, Binding binding)
    : host_(host), binding_(binding), library_(std::move(libName)) {}

TModulePlugin::~TModulePlugin() {
    Unload();
}


// The binding decides which exports are required: a bridge's library loads without
// UnLoadDLLModule, whose pointer then stays null and makes Unload skip that call.
TPluginLibrary::LoadResult TModulePlugin::Load(const QString& folder) {
    const auto result =
        binding_ == Binding::ModuleHost
            ? library_.Load(folder, {kExportLoadDLLModule, kExportUnLoadDLLModule, kExportRegSendCall,
                                     kExportDllModuleDeal})
            : library_.Load(folder, {kExportLoadDLLModule, kExportRegSendCall, kExportDllModuleDeal});
    if (result != TPluginLibrary::LoadResult::Loaded)
        return result;
    LoadDLLModule_ = library_.Bind<TLoadDLLModule>(kExportLoadDLLModule);
    UnLoadDLLModule_ = binding_ == Binding::ModuleHost ? library_.Bind<TUnLoadDLLModule>(kExportUnLoadDLLModule)
                                                       : nullptr;
    RegSendCall_ = library_.Bind<TRegSendCall>(kExportRegSendCall);
    DllModuleDeal_ = library_.Bind<TDllModuleDeal>(kExportDllModuleDeal);
    // The object's address goes along as context, which is why the class can be neither copied nor
    // moved. A throw here is swallowed and the load still counts as successful.
    try {
        TPluginLibrary::CallScope scope(library_);
        RegSendCall_(&TModulePlugin::callback, this);
    } catch (...) {
    }
    return result;
}

QWidget* TModulePlugin::LoadModule(QWidget* parent, const QString& moduleName, const TLoginInfo* login,
                                   const TDLLInitParam* init) {
    if (!Loaded())
        return nullptr;
    const QByteArray name = gbk::encode(moduleName);
    QWidget* window = nullptr;
    try {
        TPluginLibrary::CallScope scope(library_);
        window = LoadDLLModule_(parent, name.constData(), login, init);
    } catch (...) {
        return nullptr;
    }
    // Handed to the library holder so that the window can be taken down before the code behind it.
    // window_ is a QPointer and turns null by itself once the widget is destroyed.
    library_.AdoptWindow(window);
    window_ = window;
    return window;
}

void TModulePlugin::Deal(const void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) {
    if (!Loaded())
        return;
    try {
        TPluginLibrary::CallScope scope(library_);
        DllModuleDeal_(data, len, code, flag);
    } catch (...) {
        // A module's failure must not take the host down; nothing of the call is kept.
    }
}

bool TModulePlugin::Unload() {
    // Nothing loaded, or an unload already waiting, counts as success; this also keeps
    // UnLoadDLLModule from being called a second time.
    if (!library_.IsLoaded() || library_.UnloadPending())
        return true;
    if (UnLoadDLLModule_) {
        try {
            TPluginLibrary::CallScope scope(library_);
            UnLoadDLLModule_();
        } catch (...) {
        }
    }
    return library_.Unload();
}

// Static because the plug-in holds a plain function pointer; context brings back the object given
// at registration.
void TModulePlugin::callback(void* context, void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) {
    auto* self = static_cast<TModulePlugin*>(context);
    if (!self)
        return;
    try {
        TPluginLibrary::CallScope scope(self->library_, TPluginLibrary::Direction::Out);
        // Drops callbacks that arrive while a deferred unload is waiting. Those made from within
        // UnLoadDLLModule still pass, as the unload has not been requested yet.
        if (!self->Loaded())
            return;
        if (self->raw_)
            self->raw_(data, len, code, flag);
        else
            DispatchModuleCallback(self->host_, data, len, code, flag);
    } catch (...) {
        // Exceptions of the module callbacks are caught and ignored.
    }
}
