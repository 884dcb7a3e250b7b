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

TEST(PromptService, UninstallsItself) {
    PromptService* scripted = nullptr;
    {
        ScriptedPromptService prompts;
        scripted = &prompts;
    }
    EXPECT_NE(&PromptService::instance(), scripted);
}

} // namespace
