/*
 * Runs a code-completion list beside the contract box and lets a plug-in fill it. LoadPlugin sizes
 * and places the panel, starts the module in it and hands over the contract lines. From then on a
 * click shows the panel, and text, key and mouse events are passed on only while it is visible.
 * Choices come back through onCallback, which writes them into the contract box.
 */
#include "uAutoCode.h"

#include "foundation/uTranslation.h"
#include "platform/Gbk.h"

#include <QWidget>

TAutoCode::TAutoCode(QString folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing,
                     TModuleStartRecord& start)
    : TModuleBridge(QStringLiteral("pl_codehint"), std::move(folder), window, bus, routing, start) {}

void TAutoCode::LoadPlugin() {
    if (Loaded() || window_.Language() == kEnglishLType)
        return;
    if (loadLibrary(QString::fromUtf8(kLoadFailed)) != LoadStep::Bound)
        return;
    if (QWidget* p = panel()) {
        p->hide();
        p->resize(kPanelWidth, kPanelHeight);
    }
    PlacePanel();
    startModule(panel(), QStringLiteral("AutoCode"), false);
    SendToPlugin(window_.ContractLines(), 0, autocode::kContractLines, 0);
}

// With one-row style, a box left of 100 and an entry top of 20 give (98, 65). Otherwise an order
// panel at (200, 300) with a box top of 10 gives (199, 350).
QPoint TAutoCode::PanelPosition(const TAutoCodeLayout& l) {
    if (l.OneRowStyle)
        return {l.ContractBoxLeft - 2, l.HorizontalEntryTop + 45};
    return {l.OrderPanelLeft - 1, l.OrderPanelTop + l.ContractBoxTop + 40};
}

void TAutoCode::PlacePanel() {
    if (QWidget* p = panel())
        p->move(PanelPosition(window_.AutoCodeLayout()));
}

bool TAutoCode::PanelVisible() const {
    const QWidget* p = panel();
    return p && p->isVisible();
}

void TAutoCode::ContractBoxClicked() {
    if (!Loaded())
        return;
    if (QWidget* p = panel()) {
        p->show();
        p->raise();
    }
    SendToPlugin(nullptr, 0, autocode::kShown, 0);
}

bool TAutoCode::MouseMoved(QWidget* underMouse, bool underIsButton) {
    if (!Loaded() || !PanelVisible())
        return false;
    // The plug-in answers by writing through this pointer during the call, so it starts at 0,
    // which means no wish to stay open. The length argument carries the button state here, not a
    // size.
    std::int32_t keepOpen = 0;
    SendToPlugin(&keepOpen, underIsButton ? 1 : 0, autocode::kMouseMoved,
                 reinterpret_cast<std::intptr_t>(underMouse));
    // The panel may have been hidden by the plug-in's answer.
    QWidget* p = panel();
    const bool own = underMouse && (underMouse == window_.ContractBox() || underMouse == p ||
                                    (p && p->isAncestorOf(underMouse)) || underMouse == ModuleWindow() ||
                                    underMouse == listWindow_);
    if (own || keepOpen != 0)
        return true;
    if (p)
        p->hide();
    return false;
}

void TAutoCode::ContractTextChanged(const QString& text) {
    if (!PanelVisible())
        return;
    const QByteArray bytes = gbk::encode(text);
    SendToPlugin(bytes.constData(), std::int32_t(bytes.size()), autocode::kTextChanged, 0);
}

void TAutoCode::KeyPressed(std::uint16_t key) {
    if (!PanelVisible())
        return;
    SendToPlugin(&key, 2, autocode::kKey, 0);
}

void TAutoCode::onCallback(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) {
    switch (code) {
    case autocode::kCallListWindow:
        listWindow_ = reinterpret_cast<QWidget*>(flag);
        return;
    case autocode::kCallSetText:
        window_.SetContractBoxText(ReadPluginText(data, len));
        return;
    case autocode::kCallChoose: {
        // Only the text before the first comma is the code: "ab12,name" puts "ab12" in the box. An
        // empty first field changes nothing and leaves the list open.
        const QString code = ReadPluginText(data, len).section(QLatin1Char(','), 0, 0);
        if (code.isEmpty())
            return;
        window_.SetContractBoxText(code);
        if (QWidget* p = panel())
            p->hide();
        window_.PriceFromQuote();
        return;
    }
    default:
        return;
    }
}
