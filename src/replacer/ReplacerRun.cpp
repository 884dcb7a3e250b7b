#include "ReplacerRun.h"

#include "ClientWait.h"
#include "FileReplacer.h"
#include "InstallNames.h"

namespace replacer {

namespace {

// From the program folder, as the client is started from the menu.
int startClient(const ReplacerEnvironment& env, const QString& program, const QString& folder) {
    env.log(QStringLiteral("启动客户端程序:") + program);
    if (env.launch(program, {}, folder))
        return 0;
    const QString text = QStringLiteral("客户端程序启动失败:") + program;
    env.log(text);
    env.tell(text, true);
    return 4;
}

} // namespace

int RunReplacer(const ReplacerEnvironment& env) {
    QString folder = env.programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString clientExe =
        env.arguments.isEmpty() ? QString::fromUtf16(kDefaultClient) : env.arguments.first().trimmed();
    env.log(QStringLiteral("开始升级,客户端程序:") + clientExe);
    // The name is joined to the folder to find, wait for and start the client: a path in it
    // would make Replacer wait for or start another program.
    if (!IsPlainFileName(clientExe)) {
        const QString text = QStringLiteral("客户端程序名无效:") + clientExe + QStringLiteral(",升级未进行.");
        env.log(text);
        env.tell(text, true);
        return 1;
    }
    const QString client = folder + clientExe;

    if (!WaitUntilEnded([&] { return env.isRunning(client); }, env.sleep, env.waitMs)) {
        const QString text =
            QStringLiteral("客户端程序仍在运行,无法完成升级!") + u'\n' +
            QStringLiteral("请退出客户端程序后重新运行Replacer完成升级,升级文件保留在DownLoad目录中.");
        env.log(
            QStringLiteral("等待%1秒后客户端程序%2仍在运行,升级未进行.").arg(env.waitMs / 1000).arg(client));
        env.tell(text, true);
        return 2;
    }

    FileReplacer replacer(*env.ops, folder, clientExe, env.log);
    const InstallResult result = replacer.Install();
    switch (result.outcome) {
    case InstallResult::Outcome::Installed:
    case InstallResult::Outcome::Nothing:
        return startClient(env, client, folder);
    case InstallResult::Outcome::Refused:
        env.tell(QStringLiteral("升级文件无效,升级未进行:") + u'\n' + result.error, true);
        startClient(env, client, folder);
        return 3;
    case InstallResult::Outcome::RolledBack:
        env.tell(QStringLiteral("升级失败,原有程序已恢复:") + u'\n' + result.error, true);
        startClient(env, client, folder);
        return 3;
    case InstallResult::Outcome::NotRestored:
        // The folder is neither old nor new: starting the client could run a mix of both.
        env.tell(QStringLiteral("升级失败,且以下文件未能恢复,请手工恢复或重新安装客户端程序:") + u'\n' +
                     result.notRestored.join(u'\n') + u'\n' + result.error,
                 true);
        return 3;
    }
    return 3;
}

} // namespace replacer
