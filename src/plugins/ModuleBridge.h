#pragma once
// What the three module bridges (TBatchOrder, TAutoCode, TRealPL) share: their library
// with three entry points, loaded from the program's folder with the bridge's failure
// texts, the module window in the panel the main window gives, the guarded calls into it,
// its callback taken whole (each bridge gives the codes meanings of its own, and every
// exception in it is caught and ignored), and the unload that takes the window before the
// library. A bridge is loaded at most once while the main window lives. GUI thread only.

#include "IModuleWindow.h"
#include "IPluginBus.h"
#include "ModulePlugin.h"
#include "ModuleStartRecord.h"

#include <memory>

struct TCommRouting;

class TModuleBridge {
public:
    TModuleBridge(QString libName, QString folder, IModuleWindow& window, IPluginBus& bus,
                  TCommRouting& routing, TModuleStartRecord& start);
    virtual ~TModuleBridge();
    TModuleBridge(const TModuleBridge&) = delete;
    TModuleBridge& operator=(const TModuleBridge&) = delete;

    bool Loaded() const { return loaded_ && plugin_ && plugin_->Loaded(); }
    QWidget* ModuleWindow() const { return plugin_ ? plugin_->ModuleWindow() : nullptr; }
    const QString& LibName() const { return libName_; }

    // DllModuleDeal while loaded; otherwise nothing.
    void SendToPlugin(const void* data, std::int32_t len, std::int32_t code, std::intptr_t flag = 0);
    // Clears Loaded and frees the library (its window first), without UnLoadDLLModule;
    // a library that cannot be freed is named in a message ending in "：Unload failed!".
    void UnloadPlugin();

    static constexpr char kFormatFailed[] = "插件格式读取失败！";
    static constexpr char kErrorCaption[] = "错误";
    static constexpr char kUnloadFailed[] = "：Unload failed!";

protected:
    enum class LoadStep { Missing, Failed, Bound };
    // Loads and binds the library and registers the callback; a library that is there but
    // cannot be loaded shows loadFailed, one without an entry point the format message.
    LoadStep loadLibrary(const QString& loadFailed);
    // LoadDLLModule into parent with the start record refreshed (trade codes and contract
    // list given or not); then Loaded.
    void startModule(QWidget* parent, const QString& moduleName, bool withLists);
    virtual void onCallback(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) = 0;
    // The routing flag the bus callback reads.
    virtual void publishLoaded(bool loaded) { Q_UNUSED(loaded) }
    bool fileExists() const;

    QString libName_;
    QString folder_;
    IModuleWindow& window_;
    IPluginBus& bus_;
    TCommRouting& routing_;
    TModuleStartRecord& start_;

private:
    IModuleHost noHost_;
    std::unique_ptr<TModulePlugin> plugin_;
    bool loaded_ = false;
};
