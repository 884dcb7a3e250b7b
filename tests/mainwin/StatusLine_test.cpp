/*
 * Checks the status line object against two bare labels, with no window behind it. The fixture
 * gives it the labels, a callback that collects log entries and a callback that reads a flag at
 * call time, so a test can switch between line and error box halfway through. Boxes land in the
 * scripted prompt service, and the passing of time is replaced by calling the tick method by hand.
 */
#include "mainwin/StatusLine.h"

#include "foundation/ui/PromptService.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct LogLine {
    int kind;
    QString text;
};

class StatusLineTest : public ::testing::Test {
protected:
    QLabel returnMsg;
    QLabel hint;
    QList<LogLine> logs;
    bool showErrorMsg = false;
    ScriptedPromptService prompts;
    // Declared last, so it is built after the labels, the log list and the flag it refers to, and
    // destroyed before them.
    TStatusLine line{&returnMsg, &hint, [this](int kind, const QString& text) { logs.append({kind, text}); },
                     [this] { return showErrorMsg; }};
};

TEST_F(StatusLineTest, ReturnMessagesColourByKindAndRepeatInTheTooltip) {
    line.ShowReturnMsg(0, "『委托』失败：资金不足");
    EXPECT_EQ(returnMsg.text(), "『委托』失败：资金不足");
    EXPECT_EQ(returnMsg.toolTip(), returnMsg.text());
    EXPECT_TRUE(returnMsg.styleSheet().contains("red"));
    line.ShowReturnMsg(1, "『查询』返回成功！");
    EXPECT_TRUE(returnMsg.styleSheet().contains("black"));
    line.ShowReturnMsg(7, "其他");
    EXPECT_TRUE(returnMsg.styleSheet().contains("black")); // another kind keeps the colour
    EXPECT_TRUE(prompts.prompts().isEmpty());
    EXPECT_TRUE(logs.isEmpty()); // the status line is not logged
}

TEST_F(StatusLineTest, ErrorBoxTakesTheErrorAndTheLineKeepsItsText) {
    line.ShowReturnMsg(1, "之前");
    showErrorMsg = true;
    line.ShowReturnMsg(0, "出错了");
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Error);
    EXPECT_EQ(prompts.prompts()[0].caption, "错误信息");
    EXPECT_EQ(returnMsg.text(), "之前");
    line.ShowReturnMsg(0, "  "); // a blank error is shown in the line, not boxed
    EXPECT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(returnMsg.text(), "  ");
}

TEST_F(StatusLineTest, HintsAreLoggedWhetherShownOrBoxed) {
    line.ShowHintMsg(0, "委托成功");
    EXPECT_EQ(hint.text(), "委托成功");
    EXPECT_TRUE(hint.styleSheet().contains("green"));
    showErrorMsg = true;
    line.ShowHintMsg(-1, "委托失败");
    EXPECT_EQ(hint.text(), "委托成功");
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].caption, "错误提示:");
    // Code 0 is information and goes to the label even with the flag set; only the -1 hint above
    // was boxed.
    line.ShowHintMsg(0, "撤单成功"); // information still goes to the line
    EXPECT_EQ(hint.text(), "撤单成功");
    ASSERT_EQ(logs.size(), 3);
    for (const LogLine& l : logs)
        EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(logs[1].text, "委托失败");
}

TEST_F(StatusLineTest, HintClearsFiftyTicksAfterTheLastAndABlankHintRestartsNothing) {
    line.ShowHintMsg(-1, "价格超出涨跌停");
    EXPECT_TRUE(hint.styleSheet().contains("red"));
    for (int i = 0; i < 45; ++i)
        EXPECT_FALSE(line.HintTick());
    // A blank hint is dropped before the log, so the count stays at 1.
    line.ShowHintMsg(0, " ");
    EXPECT_EQ(logs.size(), 1);
    line.ShowHintMsg(0, "第二条"); // 9 seconds after the first: stays 10 seconds
    // The second hint restarted the count: without that the clear would come on the 5th tick here
    // (45 + 5 = 50) instead of the 50th.
    for (int i = 0; i < 49; ++i)
        EXPECT_FALSE(line.HintTick());
    EXPECT_EQ(hint.text(), "第二条");
    EXPECT_TRUE(line.HintTick());
    EXPECT_TRUE(hint.text().isEmpty());
}

} // namespace
