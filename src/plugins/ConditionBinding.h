#pragma once
// What the two condition-order plug-ins share: the library with its entry points, the
// guarded calls into it, the start functions, the forms it embeds, and the callback
// kinds both handle alike. TConditionPlugin (pl_trigger) and ConditionServer (pl_guard)
// add their own start, gating and callback differences. GUI thread only.

#include "IConditionHost.h"
#include "IPluginBus.h"
#include "PluginInterface.h"
#include "PluginLibrary.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <memory>

struct TCommRouting;

class TConditionBinding {
public:
    TConditionBinding(QString libName, IConditionHost& host, IPluginBus& bus, TCommRouting& routing);
    virtual ~TConditionBinding();
    TConditionBinding(const TConditionBinding&) = delete;
    TConditionBinding& operator=(const TConditionBinding&) = delete;

    // Started completely; every call of the host's events waits for this.
    bool Active() const { return active_; }
    bool Loaded() const { return library_.IsLoaded() && !library_.UnloadPending(); }

    // DllProcessFunc, guarded; nothing while the library is not loaded.
    void ProcessFunc(int funcNo, const void* pIn, std::intptr_t flag = 0);
    // DllProcessFunc with a TPluginData block.
    void ProcessData(int funcNo, const void* data, std::int32_t size, std::int32_t kind = 0,
                     std::int32_t answerFuncNo = 0, std::int32_t status = 0, std::intptr_t flag = 0);
    // DllLoadForm into parent, guarded; the form is destroyed before the library is unloaded.
    QWidget* LoadForm(QWidget* parent, int formIndex);
    // Function 1 with a fresh operator record.
    void SendOperator();
    // Function 0 with the panel's number.
    void SendResized(int panel);

    // The library's own form handles.
    QWidget* MainForm() const { return mainForm_; }
    QWidget* SettingsForm() const { return settingsForm_; }

protected:
    // Clears the active flag and frees the library (later, when called from inside a call
    // of the library). False only when freeing failed.
    bool unload();
    void setActive(bool active);
    virtual void publishActive(bool active) = 0; // the TCommRouting flag

    // Loads the library with the four exports both plug-ins need, and the extra ones, and
    // binds the four; the reason of a failure goes to the application log.
    bool loadLibrary(const QString& folder, std::initializer_list<const char*> extraRequired = {},
                     std::initializer_list<const char*> optional = {});
    // RegFunc with this binding's callback, DllInit(0) (refused or raised: the error box
    // with initFailed, and false), then functions 1, 2, 3, 4, 12, 13 with their start blocks.
    bool registerAndStart(const QString& initFailed);
    // Functions 1, 2, 3, 4, 12, 13 with their start blocks.
    void sendStartFunctions();
    // Watches the panel so that its resizes reach the plug-in as function 0.
    void watchResize(QWidget* panel, int panelNo);

    // Callback kinds that both plug-ins handle alike: 0, 1, 2, 3. False for the others.
    bool handleCommonKind(const void* pIn, int kind);
    // Reads the packer a request names (callback 10000): null when there is none.
    static TBizPacker* requestPacker(const TPluginData* data);
    virtual void onCallback(const void* pIn, void* pOut, int kind, std::uint8_t flag) = 0;

    // Logs a plug-in call that raised: which library and function, never its data.
    void logFault(const QString& what) const;

    IConditionHost& host_;
    IPluginBus& bus_;
    TCommRouting& routing_;
    TPluginLibrary library_;
    TDllInit DllInit_ = nullptr;
    TDllProcessFunc DllProcessFunc_ = nullptr;
    TRegFunc RegFunc_ = nullptr;
    TDllLoadForm DllLoadForm_ = nullptr;
    QPointer<QWidget> mainForm_;
    QPointer<QWidget> settingsForm_;

private:
    static void callback(void* context, const void* pIn, void* pOut, std::int32_t kind, std::uint8_t flag);
    class ResizeWatch;
    std::unique_ptr<ResizeWatch> resizeWatch_;
    bool active_ = false;
};
