#pragma once
// The server-side condition-order plug-in pl_guard (condition orders and stop loss or take
// profit kept on the server): loading, start with its two pages, its callback, and the
// forwarding of answers and condition records. Started only when pl_trigger is not.

#include "ConditionBinding.h"

class ConditionServer : public TConditionBinding {
public:
    ConditionServer(QString folder, IConditionHost& host, IPluginBus& bus, TCommRouting& routing);
    ~ConditionServer() override;

    bool LoadPlugin();
    // Clears Active and frees the library; false only when freeing failed.
    bool UnloadPlugin();
    // The whole start: tabs hidden, gating, load, callback, DllInit, start functions, the
    // two pages, tabs shown, Active, function 8.
    void Start();

    // Function 5 with a record of the given kind.
    void ForwardData(const void* data, std::int32_t size, std::int32_t kind);
    // Function 15: an answer to the plug-in's own request; flag 1 waited, 0 asynchronous.
    void ForwardAnswer(const void* data, std::int32_t size, std::int32_t funcNo, std::int32_t status,
                       std::intptr_t flag);
    // A condition-order record (1036 bytes) while Active.
    void ForwardPush(const QByteArray& record);

    QWidget* LoseGetForm() const { return loseGetForm_; }

    static constexpr char kLoadFailed[] = "加载服务器条件单组件失败,请检查安装程序是否完整!";
    static constexpr char kInitFailed[] = "初始化服务器条件单组件失败!";

protected:
    void publishActive(bool active) override;
    void onCallback(const void* pIn, void* pOut, int kind, std::uint8_t flag) override;

private:
    QString folder_;
    QPointer<QWidget> loseGetForm_;
};
