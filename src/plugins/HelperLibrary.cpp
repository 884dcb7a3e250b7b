/*
 * Runs a helper library for a single call: load, one guarded call of its export, unload, with the
 * outcome folded into a THelperResult. A failed load returns early, before anything is called.
 */
#include "HelperLibrary.h"

#include "PluginInterface.h"
#include "PluginLibrary.h"
#include "platform/Gbk.h"

THelperResult CallHelperLibrary(const QString& folder, const QString& name, QWidget* owner,
                                const QString& parameter, std::intptr_t messageTag) {
    TPluginLibrary library(name);
    switch (library.Load(folder, {kExportDllRegisterServer})) {
    case TPluginLibrary::LoadResult::Loaded:
        break;
    case TPluginLibrary::LoadResult::NotFound:
        return THelperResult::NotFound;
    case TPluginLibrary::LoadResult::NotLoadable:
        return THelperResult::NotLoadable;
    case TPluginLibrary::LoadResult::MissingExport:
        return THelperResult::MissingExport;
    }
    // Kept in a local because the export gets a bare pointer into these bytes, which must stay
    // valid until it returns.
    const QByteArray text = gbk::encode(parameter);
    THelperResult result = THelperResult::Done;
    try {
        TPluginLibrary::CallScope scope(library);
        library.Bind<TDllRegisterServer>(kExportDllRegisterServer)(owner, text.constData(), messageTag);
    } catch (...) {
        result = THelperResult::Failed;
    }
    // Runs after a throw as well, and only once the call scope above has ended.
    library.Unload();
    return result;
}
