#pragma once
// The code-completion bridge for pl_codehint: the list panel pnlautocode under the contract
// box, placed by the entry layout, the events of the contract box while the list shows,
// and the plug-in's choices written back into the contract box. GUI thread only.

#include "ModuleBridge.h"

#include <QPoint>

class TAutoCode : public TModuleBridge {
public:
    TAutoCode(QString folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing,
              TModuleStartRecord& start);

    // The post-login start (not with the English interface; a missing library is silent).
    void LoadPlugin();
    // Places pnlautocode under the contract box: at load, after the entry layout was
    // applied and when the centre panel is resized.
    void PlacePanel();
    static QPoint PanelPosition(const TAutoCodeLayout& layout);

    // ---- the contract box's events ---------------------------------------------------------
    // A click on the contract box shows the list (code 1).
    void ContractBoxClicked();
    // The mouse moved while the list shows (code 2): true when the list stays open, which
    // it does over the contract box, the list panel, the module window or the plug-in's
    // list window, or when the plug-in asks for it; otherwise it is hidden.
    bool MouseMoved(QWidget* underMouse, bool underIsButton);
    void ContractTextChanged(const QString& text); // code 3, while the list shows
    void KeyPressed(std::uint16_t key);            // code 4: Enter or an arrow key

    bool PanelVisible() const;
    QWidget* ListWindow() const { return listWindow_; }

    static constexpr char kLoadFailed[] = "加载自动合约组件失败！";
    static constexpr int kPanelWidth = 169;
    static constexpr int kPanelHeight = 158;

protected:
    void onCallback(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) override;

private:
    QWidget* panel() const { return window_.ModulePanel(TModulePanel::AutoCode); }
    QWidget* listWindow_ = nullptr; // compared only, never used
};
