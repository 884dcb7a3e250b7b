// The dialogs whose effect goes over the wire, against an embedded simbroker on loopback with
// the client's own bus client, threads and answer handlers.

#include "ClientAgainstSimbroker.h"

#include "DialogTestSupport.h"
#include "dialogs/uSoundManager.h"
#include "dialogs/ufrmSelfPriceSelect.h"
#include "foundation/ui/Sound.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using DialogsAgainstSimbroker = ClientAgainstSimbroker;

// The combination editor of an exchange whose list is missing asks the server once (1533); the
// answer writes F<n>AC.dat and, as the main window does on RefreshArbiContracts, the editor
// offers the codes.
TEST_F(DialogsAgainstSimbroker, CombinationEditorAsksTheServerAndOffersItsCodes) {
    ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(QStringLiteral("80001"), QStringLiteral("111111")));
    TfrmSelfPriceSelect dialog(TWatchListMode::Combinations, accountFolder.path());
    dialog.SetCombinationRequest([this](int exchange) {
        TQueryReqParam q = query();
        q.ExchangeNo = exchange;
        trade->SendQueryArbiContracts(q);
    });
    dialog.show();
    ASSERT_TRUE(pumpUntil([&] { return window.countCalls(QStringLiteral("RefreshArbiContracts")) == 1; }))
        << window.calls.join('\n').toStdString();
    dialog.RefreshAvailableContracts();

    const QStringList codes = qmtest::readGbk(accountFolder.filePath("F1AC.dat")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(codes.isEmpty());
    auto* all = dialog.findChild<QListWidget*>("lstAll");
    ASSERT_EQ(all->count(), codes.size());
    EXPECT_EQ(all->item(0)->text(), codes[0].section(u'|', 0, 0));
    EXPECT_EQ(server->control().requestsOf(1533).size(), 1u);

    // Chosen and saved: the combination page's list holds it with its exchange.
    all->setCurrentRow(0);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnToRight"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    EXPECT_EQ(TWatchList::ReadList(accountFolder.path(), TWatchListMode::Combinations),
              QStringList({codes[0].section(u'|', 0, 0) + "|F1"}));
    // Opening the exchange again asks nothing more: the file is there.
    TfrmSelfPriceSelect again(TWatchListMode::Combinations, accountFolder.path());
    again.SetCombinationRequest([](int) { ADD_FAILURE() << "asked again"; });
    again.show();
}

// The server cuts the trade link twice within the alert's delay: the alert sounds once.
TEST_F(DialogsAgainstSimbroker, LostTradeLinkSoundsTheAlertOnceWithinItsDelay) {
    RecordingSound sound;
    std::uint32_t now = 100000;
    TSoundManager sounds(sound, [&] { return now; }, QStringLiteral(QM_BIN_DIR));
    sounds.SetAccountFolder(accountFolder.path());
    sounds.LoadSounds();
    sounds.Record(TAlertKind::TradeLink).Interval = 30;
    int losses = 0;
    window.onPlayLinkAlert = [&](const QString& section) {
        ++losses;
        sounds.PlayAlert(section);
    };

    routing.TradeLinkState = 1;
    server->dropConnections(sim::Channel::Trade);
    ASSERT_TRUE(pumpUntil([&] { return losses == 1; }));
    EXPECT_EQ(sound.Played(), QStringList({QStringLiteral(QM_BIN_DIR) + "/res/sound/交易断开.wav"}));

    now += 10000; // the link comes back and is lost again 10 s later: held back
    trade->CreateTradeConnection();
    ASSERT_EQ(trade->ConnectTrade(), 0);
    ASSERT_TRUE(pumpUntil([&] { return routing.Links.IsLinkUp(0); }));
    server->dropConnections(sim::Channel::Trade);
    ASSERT_TRUE(pumpUntil([&] { return losses == 2; }));
    EXPECT_EQ(sound.Played().size(), 1);
    now += 21000; // 31 s after the first: the next loss sounds
    EXPECT_TRUE(sounds.PlayAlert(QStringLiteral("TradeDisConnect")));
}

} // namespace
