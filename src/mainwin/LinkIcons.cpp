/*
 * Keeps the shared link state and the two status bar pictures in step, and words the report on a
 * link. SetLinkUp writes TLinkState first and then the label, so both change on one path.
 * ShowLinkState reads the state back from TLinkState, not from the picture, and hands the text to
 * the prompt service.
 */
#include "LinkIcons.h"

#include "comm/CommRouting.h"
#include "foundation/ui/PromptService.h"

#include <QLabel>

TLinkMessage LinkStateMessage(TLinkKind link, bool up, const QString& serverName) {
    const bool trade = link == TLinkKind::Trade;
    TLinkMessage m;
    m.Caption = trade ? QStringLiteral("通讯状态信息") : QStringLiteral("通讯状态");
    const QString site = trade ? QStringLiteral("交易站点[%1]") : QStringLiteral("主推站点[%1]");
    m.Text = site.arg(serverName) + (up ? QStringLiteral("通讯正常！") : QStringLiteral("通讯断开！"));
    m.Error = !up;
    return m;
}

TLinkIcons::TLinkIcons(TLinkState& state, QLabel* imgNet, QLabel* imgInfoNet, QPixmap upPicture, QPixmap downPicture)
    : state_(state), imgNet_(imgNet), imgInfoNet_(imgInfoNet), up_(std::move(upPicture)), down_(std::move(downPicture)) {
    // Writing each state back to itself gives both labels their starting picture through
    // SetLinkUp.
    for (TLinkKind link : {TLinkKind::Trade, TLinkKind::Push})
        SetLinkUp(link, state_.IsLinkUp(int(link)));
}

QLabel* TLinkIcons::icon(TLinkKind link) const {
    return link == TLinkKind::Trade ? imgNet_ : imgInfoNet_;
}

void TLinkIcons::SetLinkUp(TLinkKind link, bool up) {
    state_.SetLinkUp(int(link), up);
    // A null label is allowed: the state above has changed all the same.
    if (QLabel* label = icon(link)) {
        label->setPixmap(up ? up_ : down_);
        label->setProperty("Tag", up ? 0 : 1);
    }
}

bool TLinkIcons::IsLinkUp(TLinkKind link) const {
    return state_.IsLinkUp(int(link));
}

void TLinkIcons::ShowLinkState(TLinkKind link, const QString& serverName) const {
    const TLinkMessage m = LinkStateMessage(link, IsLinkUp(link), serverName);
    if (m.Error)
        PromptService::instance().error(m.Text, m.Caption);
    else
        PromptService::instance().information(m.Text, m.Caption);
}
