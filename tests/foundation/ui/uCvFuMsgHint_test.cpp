/*
 * Checks where message popups appear beside the taskbar, how many fit, and how one slides in,
 * flashes and closes. The placement tests call the free functions with plain rectangles; the popup
 * tests give TCvFuMsgHint its screen through setScreenAreas, so the results do not depend on the
 * real desktop. Popup() stacks from the taskbar edge outwards, and its result says whether another
 * one fitted.
 */
#include "foundation/ui/uCvFuMsgHint.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1920, 1080);

// One taskbar position with the two rectangles' expected outcome. The stack grows away from the
// taskbar: at the bottom the first y is 1040 - 2 - 121 = 917 and the next 917 - 123 = 794, while
// at the top y rises from 42 to 165.
struct EdgeCase {
    const char* name;
    QRect available;
    int edge;
    QPoint first;  // popup at offset 0 (205 x 121, start 16 / 2)
    QPoint second; // the next one, offset 123
};

const EdgeCase kEdges[] = {
    {"bottom",
     QRect(0, 0, 1920, 1040),
     kTaskbarBottom,
     {1920 - 205 - 16, 1040 - 2 - 121},
     {1699, 1040 - 2 - 121 - 123}},
    {"top", QRect(0, 40, 1920, 1040), kTaskbarTop, {1699, 40 + 2}, {1699, 40 + 2 + 123}},
    {"left", QRect(60, 0, 1860, 1080), kTaskbarLeft, {60 + 16, 1080 - 2 - 121}, {76, 1080 - 2 - 121 - 123}},
    {"right", QRect(0, 0, 1860, 1080), kTaskbarRight, {1860 - 205 - 16, 957}, {1639, 957 - 123}},
    {"none", kScreen, kTaskbarUnknown, {1699, 957}, {1699, 957 - 123}},
};

TEST(MsgHintPlacement, PerTaskbarEdge) {
    for (const EdgeCase& c : kEdges) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TaskbarEdgeOfScreen(kScreen, c.available), c.edge);
        EXPECT_EQ(MsgHintPosition(c.edge, c.available, {205, 121}, 0, 16, 2), c.first);
        EXPECT_EQ(MsgHintPosition(c.edge, c.available, {205, 121}, 123, 16, 2), c.second);
    }
}

TEST(MsgHintPlacement, SecondScreenIsMeasuredFromItsOwnOrigin) {
    // The work area starts at x = 1960 on a screen that starts at 1920, so the taskbar takes 40
    // pixels on the left. Measured from 0, the second case would look like a left taskbar too.
    const QRect screen(1920, 0, 1280, 1024);
    EXPECT_EQ(TaskbarEdgeOfScreen(screen, QRect(1960, 0, 1240, 1024)), kTaskbarLeft);
    EXPECT_EQ(TaskbarEdgeOfScreen(screen, QRect(1920, 0, 1280, 990)), kTaskbarBottom);
}

TEST(MsgHintPlacement, EdgeFromTheTaskbarRectangle) {
    // The left and the top taskbar both start at (0, 0), so the corner alone cannot tell them
    // apart; the shape has to decide.
    EXPECT_EQ(GetTaskbarEdge(QRect(0, 0, 40, 1080)), kTaskbarLeft);
    EXPECT_EQ(GetTaskbarEdge(QRect(0, 0, 1920, 40)), kTaskbarTop);
    EXPECT_EQ(GetTaskbarEdge(QRect(1880, 0, 40, 1080)), kTaskbarRight);
    EXPECT_EQ(GetTaskbarEdge(QRect(0, 1040, 1920, 40)), kTaskbarBottom);
}

TEST(MsgHintPopup, StacksUntilNoRoomAndRestartsOnANewEdge) {
    TCvFuMsgHint hint;
    QRect available(0, 0, 800, 300); // room for two: the third would need 246 + 121 + 2 > 300
    // The lambda captures the work area by reference, so the assignment further down is what the
    // next Popup() sees.
    hint.setScreenAreas([&] { return std::pair{QRect(0, 0, 800, 340), available}; });
    hint.Text = "1abcdefghijklmn";
    EXPECT_TRUE(hint.Popup());
    EXPECT_TRUE(hint.Popup());
    // A refused popup must not be counted, or the later ones would be placed one step too far.
    EXPECT_FALSE(hint.Popup());
    EXPECT_EQ(hint.shownCount(), 2);
    EXPECT_TRUE(hint.isFlashing());

    const auto popups = hint.popups();
    ASSERT_EQ(popups.size(), 2);
    EXPECT_EQ(popups[0]->target().topLeft(), QPoint(800 - 205 - 16, 300 - 2 - 121));
    // The leading 1 is not shown, and the rest is cut after ten characters.
    EXPECT_EQ(popups[0]->lblText()->text(), "新消息:abcdefghij...");
    EXPECT_EQ(popups[0]->lblTitle()->text(), "title");

    available = QRect(0, 40, 800, 300); // taskbar moved to the top
    EXPECT_TRUE(hint.Popup());
    // The count starts again at 1 because the old stack hung on the bottom edge; the new popup
    // takes offset 0 at y = 40 + 2.
    EXPECT_EQ(hint.shownCount(), 1);
    EXPECT_EQ(hint.popups().last()->target().topLeft(), QPoint(800 - 205 - 16, 42));
}

TEST(MsgHintPopup, StackStaysInsideAWorkAreaThatDoesNotStartAtTheTop) {
    // The room check once compared the stack's height with the work area's bottom coordinate:
    // below a top taskbar, or on a screen placed below another, popups went past the edge.
    struct Case {
        const char* name;
        QRect screen;
        QRect available;
        int fits; // popups of 121 + gap 2, start 2
    };
    // A third popup needs 246 + 121 + 2 = 369 pixels: too many for heights of 300 and 360, but not
    // for 400, where a fourth would need 492.
    const Case cases[] = {
        {"top taskbar", QRect(0, 0, 800, 400), QRect(0, 100, 800, 300), 2},
        {"screen below another", QRect(0, 1080, 800, 400), QRect(0, 1080, 800, 360), 2},
        {"screen above another", QRect(0, -400, 800, 400), QRect(0, -400, 800, 360), 2},
        {"left taskbar, lower screen", QRect(0, 600, 800, 400), QRect(60, 600, 740, 400), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCvFuMsgHint hint;
        hint.setScreenAreas([&] { return std::pair{c.screen, c.available}; });
        int shown = 0;
        // The limit of 50 ends the loop should Popup() never refuse.
        while (shown < 50 && hint.Popup())
            ++shown;
        EXPECT_EQ(shown, c.fits);
        for (TfrmCvMsgHint* popup : hint.popups())
            EXPECT_TRUE(c.available.contains(popup->target())) << popup->target().y();
    }
}

TEST(MsgHintPopup, SlidesInFromTheEdgeThenClosesOnClick) {
    TCvFuMsgHint hint;
    hint.setScreenAreas([] { return std::pair{QRect(0, 0, 800, 640), QRect(0, 0, 800, 600)}; });
    TfrmCvMsgHint* clicked = nullptr;
    QObject::connect(&hint, &TCvFuMsgHint::clicked, [&](TfrmCvMsgHint* p) { clicked = p; });
    ASSERT_TRUE(hint.Popup());
    TfrmCvMsgHint* popup = hint.popups().first();
    // The popup starts one pixel high with its bottom already in place, so it grows upwards out of
    // the taskbar edge.
    EXPECT_EQ(popup->height(), 1);
    EXPECT_EQ(popup->geometry().bottom(), popup->target().bottom());
    // Twenty steps must be enough to reach the target, and the growth must end exactly there.
    for (int i = 0; i < 20; ++i)
        popup->slideStep();
    EXPECT_EQ(popup->geometry(), popup->target());

    QLabel flash;
    hint.FlashImg = &flash;
    flash.show();
    hint.FlashTimer();
    EXPECT_FALSE(flash.isVisible());
    // The timer has just hidden the image; stopping in that phase must show it again, or it would
    // stay invisible.
    hint.StopFlash();
    EXPECT_TRUE(flash.isVisible());
    EXPECT_FALSE(hint.isFlashing());

    QTest::mouseClick(popup, Qt::LeftButton);
    EXPECT_EQ(clicked, popup);
    EXPECT_EQ(hint.shownCount(), 0);
    EXPECT_TRUE(hint.popups().isEmpty());
}

} // namespace
