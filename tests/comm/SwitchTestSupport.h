#pragma once
// Shared pieces of the site switch and reconnection tests: push requests read back as
// short texts, a recording switch window, the client parts every rig wires, shown texts
// by kind, and hand-written site answers.

#include "BusFakes.h"
#include "CommTestSupport.h"
#include "comm/CommRouting.h"
#include "comm/GuiDispatcher.h"
#include "comm/ISiteSwitchWindow.h"
#include "comm/Session.h"
#include "comm/uCommThread.h"
#include "comm/uSiteSwitch.h"
#include "foundation/BizPacket.h"
#include "platform/Gbk.h"
#include "platform/k3sdk/K3SDK.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <mutex>
#include <string>
#include <vector>

// "620001/16 cu2501,al2501": function, push sub-type when present, then each row's fields
// except issue_type joined by "@", rows joined by ",".
inline std::string describePushRequest(const std::string& bytes) {
    auto m = NewESBMessage();
    if (!m->ParseBuffer(bytes.data(), int(bytes.size())))
        return "unreadable";
    std::string text = std::to_string(m->GetItem(k3sdk::TagFunction)->GetInt());
    const bool subscription = m->GetItem(k3sdk::TagPushType)->IsPresent();
    if (subscription)
        text += "/" + std::to_string(m->GetItem(k3sdk::TagPushType)->GetInt());
    int length = 0;
    const char* body = m->GetItem(subscription ? k3sdk::TagSubscription : k3sdk::TagBody)->GetRaw(&length);
    const QByteArrayView view(body, length);
    auto rows = CreateUnpackerFor(view);
    rows->Open(view);
    QStringList rowTexts;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QStringList fields;
        for (int i = 0; i < rows->GetFieldCount(); ++i) {
            TBizField* f = rows->GetField(i);
            if (f->GetName() != QLatin1String("issue_type"))
                fields << f->AsString();
        }
        rowTexts << fields.join(QLatin1Char('@'));
    }
    return text + " " + rowTexts.join(QLatin1Char(',')).toStdString();
}

class RecordingSwitchWindow : public ISiteSwitchWindow {
public:
    int timerOn = 0, menus = 0, refreshes = 0;
    std::vector<QString> siteNames;
    void EnableReconnectTimer() override { ++timerOn; }
    void ShowSiteName(const QString& name) override { siteNames.push_back(name); }
    void RebuildConnectMenu() override { ++menus; }
    void RefreshShownData() override { ++refreshes; }
};

// The texts of one kind that the main window showed.
inline std::vector<QString> texts(const std::vector<ShownMessage>& shown, int kind) {
    std::vector<QString> out;
    for (const ShownMessage& m : shown)
        if (m.kind == kind)
            out.push_back(m.text);
    return out;
}

// What every switch and reconnection rig wires: the bus clients, the switch and the
// reconnection are the rig's own members, so they go before these.
struct SwitchClientParts {
    QTemporaryDir dir;
    Session session;
    TCommRouting routing;
    RecordingWindow window;
    RecordingSwitchWindow switchWindow;
    RecordingHandover gui;
    GuiDispatcher dispatcher;
    TRCThreadManager threads{dispatcher, gui, {}};

    // The switch's context over these parts, with Client.ini in dir.
    TSiteSwitchContext switchContext() {
        TSiteSwitchContext s;
        s.session = &session;
        s.routing = &routing;
        s.threads = &threads;
        s.dispatcher = &dispatcher;
        s.mainWindow = &window;
        s.switchWindow = &switchWindow;
        s.clientIniPath = dir.filePath("Client.ini");
        return s;
    }
};

// Row 0 of a site answer naming the two servers, fields 0 to 17, then rows 1 and 2.
inline QByteArray siteAnswerText(const QString& tradeAddress, const QString& tradePort,
                                 const QString& pushAddress, const QString& pushPort) {
    QStringList f(18);
    f[0] = QStringLiteral("交易一");
    f[1] = tradeAddress;
    f[2] = tradePort;
    f[4] = QStringLiteral("0");
    f[10] = QStringLiteral("主推一");
    f[11] = pushAddress;
    f[12] = pushPort;
    f[14] = QStringLiteral("0");
    return gbk::encode(f.join(QLatin1Char(';')) + QStringLiteral("##127.0.0.1"));
}
