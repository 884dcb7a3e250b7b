/*
 * Checks the geometry and running state of a scrolling label, and the fixed size and font of the
 * base form.
 */
#include "foundation/ui/MoveLabel.h"
#include "foundation/ui/ufrmBaseForm.h"

#include <gtest/gtest.h>

namespace {

TEST(MoveLabel, MovesLeftAndReentersAtTheRightEdge) {
    QWidget panel;
    panel.resize(300, 24);
    // Declared after its parent, so it is destroyed first and the panel never tries to delete a
    // stack object.
    TMoveLabel label(&panel);
    label.setText("滚动消息");
    EXPECT_EQ(label.pos(), QPoint(100, 4));
    EXPECT_EQ(label.interval(), 20);
    label.Step();
    EXPECT_EQ(label.x(), 99);
    // One step further the label is wholly outside on the left, so it jumps to x = 300, the
    // panel's width.
    label.move(-label.width() + 1, 4);
    label.Step();
    EXPECT_EQ(label.x(), 300);
    label.setInterval(50);
    label.Start();
    EXPECT_TRUE(label.isRunning());
    label.Stop();
    EXPECT_FALSE(label.isRunning());
}

TEST(BaseForm, DialogOfTheFixedSize) {
    TfrmBaseForm form;
    EXPECT_EQ(form.size(), QSize(594, 353));
    EXPECT_EQ(form.font().family(), "Tahoma");
    EXPECT_EQ(form.font().pixelSize(), 12);
}

} // namespace
