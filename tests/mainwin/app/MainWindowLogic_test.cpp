// The main window's own logic without a server: the version comparison of the site's
// newest version, the components' check, the update mode, the post-login step list, and
// the code-completion notices of the input hook.

#include "AutoCodeHook.h"
#include "LoginSteps.h"
#include "VersionCheck.h"

#include "comm/WindowMessages.h"

#include <QMap>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(VersionCheck, OnlyTheThirdAndFourthNumbersCount) {
    struct Case {
        const char* client;
        const char* newest;
        bool current;
    } cases[] = {
        {"1.0.1.0", "1.0.1.0", true},   {"1.0.2.0", "9.9.1.9", true},  {"1.0.1.5", "1.0.1.6", false},
        {"1.0.1.7", "1.0.1.6", true},   {"1.0.0.9", "1.0.1.0", false}, {"1.0.1.0", "", true},
        {"1.0.x.0", "1.0.0.0", true},   {"1.0.1.0", "1.0.1.a", true},  {"1.0.1.0", "1.0.2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(version_check::ClientIsCurrent(c.client, c.newest), c.current) << c.client << " vs " << c.newest;
}

TEST(VersionCheck, NewestVersionIsFieldThreeOfTheVersionRow) {
    struct Case {
        const char* row;
        const char* newest;
    } const cases[] = {
        {"1;;;1.0.2.0", "1.0.2.0"},     // the row as sites send it
        {"1;x;y;1.0.3.4;z", "1.0.3.4"}, // fields after it do not matter
        {"2;a;b; 1.0.5.6 ", "1.0.5.6"},
        {"1;;1.0.2.0", ""}, // too short: no newest version, so no offer
        {"1", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(version_check::NewestVersion(QString::fromLatin1(c.row)), QString::fromLatin1(c.newest))
            << c.row;
    // A newest version found there is acted on: the row that used to give no offer gives one.
    EXPECT_FALSE(version_check::ClientIsCurrent("1.0.1.0", version_check::NewestVersion("1;;;1.0.2.0")));
}

TEST(VersionCheck, AMissingOrOlderComponentIsOutdated) {
    const QMap<QString, QString> files{{"a.so", "1.0.2.3"}, {"b.so", "1, 0, 2, 3"}};
    const auto version = [&](const QString& f) { return files.value(f); };
    EXPECT_FALSE(version_check::ComponentsOutdated("", version));
    EXPECT_FALSE(version_check::ComponentsOutdated("a.so&1.0.2.3|b.so&1.0.2.3", version));
    EXPECT_TRUE(version_check::ComponentsOutdated("a.so&1.0.2.4", version));
    EXPECT_TRUE(version_check::ComponentsOutdated("a.so&1.0.3", version));
    EXPECT_TRUE(version_check::ComponentsOutdated("missing.so&1.0.0.0", version));
    EXPECT_FALSE(version_check::ComponentsOutdated("b.so&1.0.1.9", version));
}

TEST(VersionCheck, UpdateModes) {
    EXPECT_EQ(version_check::ActionFor("0"), TUpdateAction::Inform);
    EXPECT_EQ(version_check::ActionFor("x"), TUpdateAction::Inform);
    EXPECT_EQ(version_check::ActionFor("1"), TUpdateAction::AskAndStart);
    EXPECT_EQ(version_check::ActionFor("2"), TUpdateAction::ForceAndQuit);
    EXPECT_EQ(version_check::ActionFor("3"), TUpdateAction::None);
}

TEST(LoginSteps, RunInOrderOncePerMessageAndUnknownStepsAreDropped) {
    TLoginSteps steps;
    QStringList ran;
    for (const QString& s : TLoginSteps::DefaultSteps())
        if (s != "1532")
            steps.SetAction(s, [&ran, s] { ran << s; });
    while (steps.RunNext()) {
    }
    QStringList expected = TLoginSteps::DefaultSteps();
    expected.removeAll("1532");
    EXPECT_EQ(ran, expected);
    EXPECT_FALSE(steps.RunNext()) << "later step messages do nothing";
}

class MessageCounter : public QObject {
public:
    QList<int> messages;
    bool event(QEvent* e) override {
        if (e->type() > QEvent::User) {
            auto* m = static_cast<WindowMessageEvent*>(e);
            if (m->hasFixedTag())
                messages << m->message();
            return true;
        }
        return QObject::event(e);
    }
};

TEST(AutoCodeHook, MouseMovesAndLeftReleasesArePostedOncePerEvent) {
    MessageCounter receiver;
    TAutoCodeHook hook(&receiver);
    qApp->installEventFilter(&hook);
    QWidget window;
    auto* child = new QWidget(&window);
    window.resize(200, 100);
    child->setGeometry(10, 10, 50, 50);
    window.show();
    // As the platform delivers input: to the window, which hands it to the widget under it.
    QWindow* handle = window.windowHandle();
    QTest::mouseMove(handle, QPoint(30, 30));
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseClick(handle, Qt::RightButton, {}, QPoint(30, 30));
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&hook);
    EXPECT_EQ(receiver.messages.count(WM_AUTOCODE_CLICK), 1);
    EXPECT_GE(receiver.messages.count(WM_AUTOCODE_MOVE), 1);
}

} // namespace
