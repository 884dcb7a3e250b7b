/*
 * Decides whether a name may be installed, first by its text and then by what is on disk.
 * RefusedName judges the text, and both IsPlainFileName and TargetLeavesFolder build on it.
 * TargetLeavesFolder then walks the folders through FileOps. A refusal comes back as Chinese text
 * for the user.
 */
#include "InstallNames.h"

namespace replacer {

bool IsProgramName(const QString& fileName, const QString& clientExe) {
    for (const QString& program :
         {clientExe, QStringLiteral("Quillmark"), QStringLiteral("Updrift"), QStringLiteral("Replacer")})
        if (!program.isEmpty() && fileName == program)
            return true;
    return false;
}

std::optional<QString> RefusedName(const QString& relativeName) {
    if (relativeName.isEmpty())
        return QStringLiteral("文件名为空");
    if (relativeName.startsWith(u'/'))
        return QStringLiteral("文件名是绝对路径");
    // A Windows folder separator in a name is a folder on a list written for Windows: its
    // meaning here is unclear, so it is never guessed.
    if (relativeName.contains(u'\\'))
        return QStringLiteral("文件名含有反斜杠");
    for (QChar c : relativeName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("文件名含有控制字符");
    // The split keeps empty parts, so "a//b" and "a/" are refused here too.
    for (const QString& part : relativeName.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return QStringLiteral("文件名指向程序目录之外");
    return std::nullopt;
}

bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u".." && !RefusedName(name);
}

std::optional<QString> TargetLeavesFolder(FileOps& ops, const QString& programFolder,
                                          const QString& relativeName) {
    if (const auto why = RefusedName(relativeName))
        return why;
    const QStringList parts = relativeName.split(u'/');
    QString path = programFolder;
    // Stops before the last part, the file itself: "a/b/c.so" checks a and a/b.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += u'/' + parts[i];
        const FileStatus folder = ops.status(path);
        if (!folder.exists)
            break; // made by the install, as a real folder
        if (folder.isLink) {
            const QString resolved = ops.canonical(path);
            // The slash on both sides makes whole folder names count: with /opt/app, a link to
            // /opt/app2 is refused, while one to /opt/app/lib passes.
            if (resolved.isEmpty() || !(resolved + u'/').startsWith(programFolder + u'/'))
                return QStringLiteral("目录") + path + QStringLiteral("是指向程序目录之外的链接");
        } else if (!folder.isDir) {
            return path + QStringLiteral("不是目录");
        }
    }
    // A link as the target is not reported as a folder, and the swap renames the link itself.
    const FileStatus target = ops.status(programFolder + u'/' + relativeName);
    if (target.isDir)
        return QStringLiteral("目标是一个目录");
    return std::nullopt;
}

} // namespace replacer
