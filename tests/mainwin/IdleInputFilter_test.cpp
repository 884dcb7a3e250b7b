/*
 * Sends mouse and key events to a line edit while a filter on the whole application counts the
 * resets of the idle time.
 */
#include "mainwin/IdleInputFilter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(IdleInputFilter, KeysAndClicksRestartTheIdleTimeMovesAndTheWheelDoNot) {
    int resets = 0;
    TIdleInputFilter filter([&] { ++resets; });
    QApplication::instance()->installEventFilter(&filter);
    QLineEdit edit;
    edit.show();
    QTest::mouseMove(&edit, QPoint(5, 5));
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&edit, &wheel);
    // Pressing Shift alone must not count, while releasing it does.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&edit, &shiftDown);
    EXPECT_EQ(resets, 0);
    QTest::keyRelease(&edit, Qt::Key_Shift);
    EXPECT_GT(resets, 0);
    // Cleared so that the next check sees only the click.
    resets = 0;
    QTest::mouseClick(&edit, Qt::LeftButton);
    EXPECT_GT(resets, 0);
    resets = 0;
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&edit, &typed);
    EXPECT_GT(resets, 0);
    // The filter and the counter it refers to are locals, so it is taken off the application
    // before they go.
    QApplication::instance()->removeEventFilter(&filter);
}

} // namespace
