#pragma once
// One plug-in library as the host holds it: loaded by file name from the program's folder,
// its exports bound by name, the windows it embedded into the host, and the calls into it
// that are running. Unloading destroys the embedded windows first, since their code lives
// in the library, and never unmaps code that is still on the stack: asked for during a call
// into the library it happens when that call has returned; asked for during a callback
// that the library made on its own (not inside a host call), the library's frames are
// still below the callback, so it happens from the event loop once they are gone.
// GUI thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <span>

class TPluginLibrary {
public:
    enum class LoadResult { Loaded, NotFound, NotLoadable, MissingExport };

    // fileName without folder and extension ("pl_trigger").
    explicit TPluginLibrary(QString fileName);
    ~TPluginLibrary();
    TPluginLibrary(const TPluginLibrary&) = delete;
    TPluginLibrary& operator=(const TPluginLibrary&) = delete;

    // Loads <folder>/<fileName>.so and binds the exports: every required one must be there,
    // the optional ones may be missing. A library that lacks a required export is unloaded
    // again. detail() says what failed (for the application log, never shown).
    LoadResult Load(const QString& folder, std::span<const char* const> required,
                    std::span<const char* const> optional = {});
    LoadResult Load(const QString& folder, std::initializer_list<const char*> required,
                    std::initializer_list<const char*> optional = {}) {
        return Load(folder, std::span<const char* const>(required.begin(), required.size()),
                    std::span<const char* const>(optional.begin(), optional.size()));
    }
    bool IsLoaded() const { return handle_ != nullptr; }
    const QString& fileName() const { return fileName_; }
    const QString& detail() const { return detail_; }

    // A bound export, or null.
    void* Export(const char* name) const;
    template <class Fn> Fn Bind(const char* name) const { return reinterpret_cast<Fn>(Export(name)); }

    // A window the library made and the host embedded: destroyed before the library goes.
    void AdoptWindow(QWidget* window);

    // Marks a call into the library (Into), or a callback out of it (Out), as running.
    enum class Direction { Into, Out };
    class CallScope {
    public:
        explicit CallScope(TPluginLibrary& library, Direction direction = Direction::Into);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        TPluginLibrary& library_;
        Direction direction_;
    };
    bool InCall() const { return depth_ > 0; }

    // Destroys the adopted windows and unloads, or, while a call is running, marks the
    // library for unloading when the last call returns. False when dlclose failed.
    bool Unload();
    bool UnloadPending() const { return unloadPending_; }

private:
    bool finishUnload();

    QString fileName_;
    QString detail_;
    void* handle_ = nullptr;
    QList<QPair<QByteArray, void*>> exports_;
    QList<QPointer<QWidget>> windows_;
    int depth_ = 0;
    bool unloadPending_ = false;
    // Receives the queued unload; gone with the library object, so the queued call is too.
    QObject queue_;
};
