/*
 * Asks the questions that come before closing and starts the program again; CanClose and
 * ConfirmSiteChange share the switch of the exit question.
 */
#include "CloseQuestion.h"

#include "foundation/ui/PromptService.h"

#include <QProcess>

namespace {
const QString kQuitQuestion = QStringLiteral("程序还在运行,您确认要退出吗?");
}

TCloseQuestion::TCloseQuestion(StartProgram start) : start_(std::move(start)) {
    // An empty std::function throws when called, so start_ gets a working default here.
    if (!start_)
        start_ = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
}

bool TCloseQuestion::CanClose(const QString& caption) const {
    return !askOnClose_ || ConfirmQuit(caption);
}

bool TCloseQuestion::ConfirmQuit(const QString& caption) const {
    return PromptService::instance().question(kQuitQuestion, caption);
}

bool TCloseQuestion::ConfirmSiteChange() {
    if (!PromptService::instance().question(QStringLiteral("是否要切换服务器地址？"), QStringLiteral("操作提示")))
        return false;
    // Cleared on Yes alone, so the close that follows passes CanClose unasked.
    askOnClose_ = false;
    return true;
}

bool TCloseQuestion::RestartProgram(const QString& programPath) const {
    return start_(programPath, {programPath});
}
