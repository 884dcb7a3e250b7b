/*
 * Checks what the updater needs before it runs and gathers it into a StartupPlan. PrepareStart
 * tests the argument, then the download folder, then the settings, and stops at the first failure
 * with a message.
 */
#include "UpdaterStartup.h"

#include "foundation/ui/PromptService.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace updrift {

std::optional<UpdaterSettings> LoadConfig(const QString& appFolder) {
    // The folder must already end in a slash, which PrepareStart sees to.
    const QString path = appFolder + QStringLiteral("Client.ini");
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    IniFile ini(path);
    const QString section = QStringLiteral("在线升级");
    UpdaterSettings settings;
    // A missing key falls back to type 1. The value is not checked here; UpdaterFlow::Start
    // reports a type it does not know.
    settings.downloadType = int(ini.readInteger(section, QStringLiteral("DownLoadType"), 1));
    settings.url = ini.readString(section, QStringLiteral("URL"), QStringLiteral("http://127.0.0.1/"));
    return settings;
}

std::optional<StartupPlan> PrepareStart(const QStringList& arguments, const QString& appFolder) {
    PromptService& prompt = PromptService::instance();
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        prompt.warning(QStringLiteral("自动升级程序必须从客户端菜单中启动！"), QStringLiteral("升级提示"));
        return std::nullopt;
    }
    StartupPlan plan;
    plan.appFolder = appFolder.endsWith(u'/') ? appFolder : appFolder + u'/';
    plan.clientExe = arguments.first();
    const QString downloads = plan.appFolder + QStringLiteral("DownLoad");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(downloads)) {
        prompt.error(downloads, QStringLiteral("错误信息"));
        return std::nullopt;
    }
    const std::optional<UpdaterSettings> settings = LoadConfig(plan.appFolder);
    if (!settings) {
        prompt.error(QStringLiteral("配置文件不存在！"), QStringLiteral("操作提示"));
        return std::nullopt;
    }
    plan.settings = *settings;
    return plan;
}

} // namespace updrift
