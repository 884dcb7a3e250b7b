#pragma once
// The client-side condition-order plug-in pl_trigger: its loading, version check, start
// with the condition page, and its callback. At most one start per main window.

#include "ConditionBinding.h"

class TConditionPlugin : public TConditionBinding {
public:
    TConditionPlugin(QString folder, IConditionHost& host, IPluginBus& bus, TCommRouting& routing);
    ~TConditionPlugin() override;

    // Loads pl_trigger from the folder and binds its exports; false when the library is
    // missing, is not a library or lacks an export the host calls.
    bool LoadConditionDll();
    // Clears the active flag and frees the library; false only when freeing failed.
    bool FreeConditionDll();
    // The whole start: tab and button hidden, right, load, version, callback, DllInit,
    // start functions, function 8, the condition page, tab and button shown, active.
    void InitConditionPlugin();
    // Function 5 with a record of the given kind.
    void ForwardToConditionPlugin(const void* data, std::int32_t size, std::int32_t kind);

    static constexpr char kLoadFailed[] = "加载条件单组件失败,请检查安装程序是否完整!";
    static constexpr char kInitFailed[] = "初始化条件单组件失败!";

protected:
    void publishActive(bool active) override;
    void onCallback(const void* pIn, void* pOut, int kind, std::uint8_t flag) override;

private:
    void sendRequest(const TPluginData* data, void* pOut, std::uint8_t flag);
    QString folder_;
    TGetDllVersion GetDllVersion_ = nullptr;
    bool started_ = false;
    // The answer of the last waited request, which the plug-in reads until its next one.
    QByteArray answer_;
};
