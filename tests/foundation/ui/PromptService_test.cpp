/*
 * Checks prompts in two ways: answered from a script, and shown as real message boxes. A
 * ScriptedPromptService replaces PromptService::instance() while it lives, records what is asked
 * and takes answers from a queue. Once it is gone, the real service opens boxes, which answerBox
 * reads and closes from inside their modal loop.
 */
#include "foundation/ui/PromptService.h"

#include "foundation/TranslationFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(PromptService, ScriptAnswersQuestionsAndRecordsEveryPrompt) {
    ScriptedPromptService prompts;
    prompts.answer(true);
    PromptService& service = PromptService::instance();
    EXPECT_EQ(&service, &prompts);
    // A warning is recorded but uses up no answer, so the queued true is still there for the first
    // question.
    service.warning("警告", "操作提示");
    EXPECT_TRUE(service.question("继续？", "操作提示"));
    EXPECT_FALSE(service.question("再来？", "操作提示")); // the script ran dry: No
    ASSERT_EQ(prompts.prompts().size(), 3);
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Warning);
    EXPECT_EQ(prompts.prompts()[1].text, "继续？");
    EXPECT_EQ(prompts.prompts()[2].kind, PromptService::Kind::Question);
}

// OK/Cancel questions take their answers from the same queue as Yes/No ones, in asking order.
TEST(PromptService, ScriptAnswersOkCancelFromTheSameQueue) {
    ScriptedPromptService prompts;
    prompts.answer(false);
    prompts.answer(true);
    PromptService& service = PromptService::instance();
    EXPECT_FALSE(service.question("继续？", "操作提示"));
    EXPECT_TRUE(service.okCancel("点击[确定]按钮继续", "操作提示"));
    EXPECT_FALSE(service.okCancel("再来？", "操作提示")); // the script ran dry: Cancel
    ASSERT_EQ(prompts.prompts().size(), 3);
    EXPECT_EQ(prompts.prompts()[0].kind, PromptService::Kind::Question);
    EXPECT_EQ(prompts.prompts()[1].kind, PromptService::Kind::OkCancel);
    EXPECT_EQ(prompts.prompts()[1].text, "点击[确定]按钮继续");
}

TEST(PromptService, UninstallsItself) {
    // Kept only to compare addresses; it is not dereferenced after the object is gone.
    PromptService* scripted = nullptr;
    {
        ScriptedPromptService prompts;
        scripted = &prompts;
    }
    EXPECT_NE(&PromptService::instance(), scripted);
}

} // namespace

namespace {

// The real message box: its button texts are read and one standard button is clicked.
QStringList answerBox(const std::function<void()>& ask, QMessageBox::StandardButton click) {
    QStringList texts;
    // The box blocks inside ask(), so the inspection is queued beforehand and runs once the modal
    // loop handles events. Capturing by reference works because ask() returns only after the box
    // is closed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            texts.append(b->text());
        // Button order depends on the platform style; sorting makes the lists comparable.
        texts.sort();
        if (QAbstractButton* b = box->button(click))
            b->click();
        else
            box->reject();
    });
    ask();
    return texts;
}

TEST(MessageBoxPromptService, ButtonsSpeakChineseUnlessTheTranslationIsInUse) {
    PromptService& service = PromptService::instance();
    bool answer = false;
    EXPECT_EQ(answerBox([&] { answer = service.question("继续？", "操作提示", false); }, QMessageBox::Yes),
              QStringList({"否", "是"}));
    EXPECT_TRUE(answer);
    EXPECT_EQ(
        answerBox([&] { answer = service.okCancel("点击[确定]按钮继续", "操作提示"); }, QMessageBox::Cancel),
        QStringList({"取消", "确定"}));
    EXPECT_FALSE(answer);
    EXPECT_EQ(answerBox([&] { service.warning("警告", "操作提示"); }, QMessageBox::Ok),
              QStringList({"确定"}));

    // Stays loaded until the end of the test, so the next box is built with translation in use.
    TranslationFolder english(kEnglishLType);
    ASSERT_TRUE(english.load());
    const QStringList translated =
        answerBox([&] { answer = service.question("继续？", "操作提示"); }, QMessageBox::No);
    // The exact words are left open; it is enough that both buttons exist and the Chinese one is
    // gone.
    EXPECT_EQ(translated.size(), 2);
    EXPECT_FALSE(translated.contains("是"));
    EXPECT_FALSE(answer);
}

} // namespace
