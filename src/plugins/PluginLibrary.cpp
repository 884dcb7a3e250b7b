/*
 * Loads a shared library with dlopen, looks its exports up once into a name list, and decides when
 * the library may be unmapped. Each CallScope raises a depth count while it lives; Unload at depth
 * zero acts at once, otherwise it sets a pending flag that the last scope to end picks up. The
 * actual unloading is done in finishUnload, which deletes the adopted windows before dlclose.
 * Export finds names only after a successful Load.
 */
#include "PluginLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

TPluginLibrary::TPluginLibrary(QString fileName) : fileName_(std::move(fileName)) {}

TPluginLibrary::~TPluginLibrary() {
    // A library still in a call cannot go now; at the owner's end there is none.
    depth_ = 0;
    finishUnload();
}

TPluginLibrary::LoadResult TPluginLibrary::Load(const QString& folder, std::span<const char* const> required,
                                                std::span<const char* const> optional) {
    if (handle_)
        return LoadResult::Loaded;
    const QString path = QDir(folder).filePath(fileName_ + QStringLiteral(".so"));
    if (!QFileInfo(path).isFile()) {
        detail_ = QStringLiteral("%1 not found").arg(path);
        return LoadResult::NotFound;
    }
    // RTLD_LOCAL: two plug-ins built from one source export the same names; each is looked
    // up in its own library only.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        detail_ = QString::fromLocal8Bit(error ? error : "dlopen failed");
        return LoadResult::NotLoadable;
    }
    handle_ = handle;
    exports_.clear();
    for (const char* name : required) {
        void* symbol = dlsym(handle_, name);
        if (!symbol) {
            detail_ = QStringLiteral("%1 lacks the export %2").arg(path, QLatin1String(name));
            // The handle is already stored, so finishUnload can close it and drop the exports
            // bound so far; IsLoaded is false again afterwards.
            finishUnload();
            return LoadResult::MissingExport;
        }
        exports_.append({QByteArray(name), symbol});
    }
    // A missing optional export leaves no entry, so Export gives null for it and the caller must
    // test before calling.
    for (const char* name : optional)
        if (void* symbol = dlsym(handle_, name))
            exports_.append({QByteArray(name), symbol});
    detail_.clear();
    return LoadResult::Loaded;
}

void* TPluginLibrary::Export(const char* name) const {
    for (const auto& e : exports_)
        if (e.first == name)
            return e.second;
    return nullptr;
}

void TPluginLibrary::AdoptWindow(QWidget* window) {
    if (window)
        windows_.append(QPointer<QWidget>(window));
}

TPluginLibrary::CallScope::CallScope(TPluginLibrary& library, Direction direction)
    : library_(library), direction_(direction) {
    ++library_.depth_;
}

TPluginLibrary::CallScope::~CallScope() {
    // An Out scope nested in an Into scope stops here at depth 1, and the outer Into scope does
    // the unloading.
    if (--library_.depth_ > 0 || !library_.unloadPending_)
        return;
    if (direction_ == Direction::Into) {
        library_.finishUnload();
        return;
    }
    // This callback returns into the library's code.
    TPluginLibrary* library = &library_;
    QMetaObject::invokeMethod(
        &library_.queue_,
        [library] {
            // Another call may be running by now, or the unload may already be done, so both
            // conditions are tested again; a running call leaves the unload to its own scope's
            // end.
            if (library->unloadPending_ && library->depth_ == 0)
                library->finishUnload();
        },
        Qt::QueuedConnection);
}

bool TPluginLibrary::Unload() {
    if (depth_ > 0) {
        // True means postponed here, not unloaded; without a handle nothing is marked as pending.
        unloadPending_ = handle_ != nullptr;
        return true;
    }
    return finishUnload();
}

bool TPluginLibrary::finishUnload() {
    unloadPending_ = false;
    // The windows' destructors are the library's code: they run while it is still mapped.
    for (const QPointer<QWidget>& window : std::as_const(windows_))
        delete window.data();
    windows_.clear();
    exports_.clear();
    if (!handle_)
        return true;
    void* handle = handle_;
    // Cleared before dlclose, so a failed close still leaves the object unloaded and is not tried
    // again.
    handle_ = nullptr;
    if (dlclose(handle) != 0) {
        const char* error = dlerror();
        detail_ = QString::fromLocal8Bit(error ? error : "dlclose failed");
        return false;
    }
    return true;
}
