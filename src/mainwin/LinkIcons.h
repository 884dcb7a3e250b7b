#pragma once
// The two link icons of the status bar: imgNet for the trade channel, imgInfoNet for the
// push channel. The rest of the program reads the link state from TLinkState, which the
// icons change together with their picture; a double click reports the state.

#include "comm/IMainWindowLink.h"

#include <QPixmap>
#include <QString>

class QLabel;
class TLinkState;

struct TLinkMessage {
    QString Caption;
    QString Text;
    bool Error = false; // error icon, else information
};

// What a double click on a link icon says: "交易站点[name]通讯正常！" and the like.
TLinkMessage LinkStateMessage(TLinkKind link, bool up, const QString& serverName);

class TLinkIcons {
public:
    // Icons and state are not owned.
    TLinkIcons(TLinkState& state, QLabel* imgNet, QLabel* imgInfoNet, QPixmap upPicture, QPixmap downPicture);

    // State and picture of one link; GUI thread.
    void SetLinkUp(TLinkKind link, bool up);
    bool IsLinkUp(TLinkKind link) const;
    // Shows the state in a box through the prompt service.
    void ShowLinkState(TLinkKind link, const QString& serverName) const;

private:
    QLabel* icon(TLinkKind link) const;

    TLinkState& state_;
    QLabel* imgNet_;
    QLabel* imgInfoNet_;
    QPixmap up_;
    QPixmap down_;
};
