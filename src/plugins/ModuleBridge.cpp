/*
 * Carries a module bridge through its life: loadLibrary binds the library and routes its callback
 * to the derived bridge, startModule opens the module window, SendToPlugin passes data in and
 * UnloadPlugin ends it. The loaded_ flag gates both directions, so it is set last when starting
 * and cleared first when stopping. startModule dereferences plugin_ unchecked and so may follow
 * only a loadLibrary that returned Bound.
 */
#include "ModuleBridge.h"

#include "foundation/ui/PromptService.h"

#include <QDir>
#include <QFileInfo>

TModuleBridge::TModuleBridge(QString libName, QString folder, IModuleWindow& window, IPluginBus& bus,
                             TCommRouting& routing, TModuleStartRecord& start)
    : libName_(std::move(libName)), folder_(std::move(folder)), window_(window), bus_(bus), routing_(routing),
      start_(start) {}

// The flag falls before the plug-in is destroyed, so a callback raised while the library is being
// released is dropped instead of reaching onCallback, whose derived part is already gone.
TModuleBridge::~TModuleBridge() {
    loaded_ = false;
    plugin_.reset();
}

bool TModuleBridge::fileExists() const {
    return QFileInfo(QDir(folder_).filePath(libName_ + QStringLiteral(".so"))).isFile();
}

TModuleBridge::LoadStep TModuleBridge::loadLibrary(const QString& loadFailed) {
    loaded_ = false;
    if (!fileExists())
        return LoadStep::Missing;
    plugin_ = std::make_unique<TModulePlugin>(libName_, noHost_, TModulePlugin::Binding::Bridge);
    // Set before Load, because Load registers the callback with the library and a call may arrive
    // from then on. Capturing this is sound since the bridge owns plugin_.
    plugin_->SetRawCallback([this](void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) {
        if (!loaded_)
            return;
        try {
            onCallback(data, len, code, flag);
        } catch (...) {
            // Exceptions of the bridges' callbacks are caught and ignored.
        }
    });
    switch (plugin_->Load(folder_)) {
    case TPluginLibrary::LoadResult::Loaded:
        return LoadStep::Bound;
    case TPluginLibrary::LoadResult::MissingExport:
        // The detail text belongs to plugin_, so it is logged before the reset.
        window_.WriteLog(0, plugin_->detail());
        plugin_.reset();
        PromptService::instance().error(QString::fromUtf8(kFormatFailed), QString::fromUtf8(kErrorCaption));
        return LoadStep::Failed;
    case TPluginLibrary::LoadResult::NotFound:
    case TPluginLibrary::LoadResult::NotLoadable:
        break;
    }
    window_.WriteLog(0, plugin_->detail());
    plugin_.reset();
    PromptService::instance().error(loadFailed, QString::fromUtf8(kErrorCaption));
    return LoadStep::Failed;
}

void TModuleBridge::startModule(QWidget* parent, const QString& moduleName, bool withLists) {
    TDLLInitSource source = window_.InitSource();
    source.TradeCodeList = withLists ? window_.TradeCodes() : nullptr;
    source.ContractList = withLists ? window_.ContractLines() : nullptr;
    const TDLLInitParam* init = start_.Refresh(source);
    start_.RefreshLogin(window_.LoginInfo());
    // loaded_ is still false here, so callbacks the module makes while it starts are ignored.
    plugin_->LoadModule(parent, moduleName, start_.Login(), init);
    // A module that went away during its own start stays not loaded.
    loaded_ = plugin_->Loaded();
    publishLoaded(loaded_);
}

void TModuleBridge::SendToPlugin(const void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) {
    if (Loaded())
        plugin_->Deal(data, len, code, flag);
}

void TModuleBridge::UnloadPlugin() {
    if (!loaded_)
        return;
    // Cleared and published before the library goes, so a callback during the unload finds the
    // bridge closed. plugin_ itself is kept, and a second call returns at the check above.
    loaded_ = false;
    publishLoaded(false);
    if (plugin_ && !plugin_->Unload())
        PromptService::instance().error(libName_ + QStringLiteral(".so") + QString::fromUtf8(kUnloadFailed),
                                        QString::fromUtf8(kErrorCaption));
}
