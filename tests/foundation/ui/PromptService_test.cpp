#include "foundation/ui/PromptService.h"

#include <gtest/gtest.h>

namespace {

TEST(PromptService, ScriptAnswersQuestionsAndRecordsEveryPrompt) {
    ScriptedPromptService prompts;
    prompts.answer(true);
    PromptService& service = PromptService::instance();
    EXPECT_EQ(&service, &prompts);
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
    PromptService* scripted = nullptr;
    {
        ScriptedPromptService prompts;
        scripted = &prompts;
    }
    EXPECT_NE(&PromptService::instance(), scripted);
}

} // namespace
