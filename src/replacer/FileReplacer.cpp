/*
 * Brings downloaded files into the program folder with a way back. Install runs Plan, which only
 * reads and makes one Item per file, then WriteBeside, which copies each file to a temporary name,
 * then SwapIn, which renames; Finish or RollBack ends the run. Each Item's state records how far
 * its file got, and RollBack undoes just that much. EnsureFolder notes the folders it makes in
 * createdFolders_, so that RollBack can remove them.
 */
#include "FileReplacer.h"

#include "ErrorTexts.h"
#include "InstallNames.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace replacer {

namespace {

const QString kZzip = QStringLiteral(".Zzip");

QString folderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/'));
}

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

FileReplacer::FileReplacer(FileOps& ops, QString programFolder, QString clientExe, Log log)
    : ops_(ops), clientExe_(std::move(clientExe)), log_(std::move(log)) {
    while (programFolder.size() > 1 && programFolder.endsWith(u'/'))
        programFolder.chop(1);
    // Resolved once here because TargetLeavesFolder compares resolved links with this prefix; an
    // unresolved prefix could make a link inside the folder look like one leading out.
    const QString canonical = ops_.canonical(programFolder);
    programFolder_ = canonical.isEmpty() ? programFolder : canonical;
    downloadFolder_ = programFolder_ + QStringLiteral("/DownLoad");
}

QString FileReplacer::Reason(const QString& what, const QString& path, int error) const {
    return what + path + u' ' + updrift::SystemErrorText(error);
}

InstallResult FileReplacer::Install() {
    InstallResult result;
    QList<Item> items;
    createdFolders_.clear();
    if (!Plan(items, result))
        return result;
    if (items.isEmpty()) {
        result.outcome = InstallResult::Outcome::Nothing;
        log_(QStringLiteral("没有待安装的升级文件."));
        return result;
    }
    // SwapIn starts only after every copy is written and has its mode, so a full disk during
    // copying is met while the old targets are still untouched.
    if (!WriteBeside(items, result) || !SwapIn(items, result)) {
        log_(QStringLiteral("升级失败:") + result.error);
        RollBack(items, result);
        return result;
    }
    Finish(items, result);
    return result;
}

// Changes nothing on disk, so a refusal needs no rollback. One bad entry refuses the whole run,
// and a missing DownLoad folder gives an empty list, which Install reports as Nothing.
bool FileReplacer::Plan(QList<Item>& items, InstallResult& result) {
    const FileStatus download = ops_.status(downloadFolder_);
    if (!download.exists)
        return true;
    if (!download.isDir) {
        result.outcome = InstallResult::Outcome::Refused;
        result.error = downloadFolder_ + QStringLiteral("不是目录");
        log_(QStringLiteral("拒绝升级:") + result.error);
        return false;
    }
    // Links are listed, never followed: a link in DownLoad would install what it leads to.
    QDirIterator it(downloadFolder_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(downloadFolder_.size() + 1);
        const FileStatus entry = ops_.status(path);
        // Folders are not items themselves: EnsureFolder makes those that a file needs.
        if (entry.isDir)
            continue;
        // A ".Zzip" still there did not arrive whole: the updater continues it next time.
        if (name.endsWith(kZzip, Qt::CaseInsensitive))
            continue;
        if (!entry.isFile) {
            result.outcome = InstallResult::Outcome::Refused;
            result.error = name + QStringLiteral(":不是普通文件(链接或特殊文件),不予安装");
            log_(QStringLiteral("拒绝升级:") + result.error);
            return false;
        }
        names.append(name);
    }
    // The directory listing comes in no fixed order; sorting makes the steps and the log run the
    // same way each time.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        if (const auto why = TargetLeavesFolder(ops_, programFolder_, name)) {
            result.outcome = InstallResult::Outcome::Refused;
            result.error = name + u':' + *why + QStringLiteral(",不予安装");
            log_(QStringLiteral("拒绝升级:") + result.error);
            return false;
        }
        Item item;
        item.name = name;
        item.source = downloadFolder_ + u'/' + name;
        item.target = programFolder_ + u'/' + name;
        const QString folder = folderOf(item.target);
        // For "sub/tool" these are "sub/.tool.replacer-new" and "sub/tool.replacer-old". Both lie
        // in the target's own folder, so the swap is a rename within one folder and copies no
        // data.
        item.temp = folder + QStringLiteral("/.") + fileNameOf(name) + QString::fromUtf16(kNewSuffix);
        item.backup = item.target + QString::fromUtf16(kOldSuffix);
        const FileStatus target = ops_.status(item.target);
        item.hadTarget = target.exists;
        // Mode 0, as for a link that leads nowhere, falls to the branch for new files, but
        // hadTarget stays true, so the old entry is still backed up.
        if (item.hadTarget && target.mode != 0) {
            item.mode = target.mode; // the replaced file's mode, executable or not
        } else {
            // The mask drops the set-id and sticky bits. For a program, each read bit then gives
            // its execute bit: 0644 & 0444 is 0444, shifted by 2 is 0111, together 0755; 0600
            // becomes 0700.
            item.mode = ops_.status(item.source).mode & 0777;
            // A new program must be able to run: executable wherever it is readable.
            if (IsProgramName(fileNameOf(name), clientExe_))
                item.mode |= (item.mode & 0444) >> 2;
        }
        items.append(item);
    }
    return true;
}

// Climbs until it meets an existing folder or the program folder, then creates on the way back, so
// createdFolders_ lists parents before children. The length test is enough because the paths
// passed in are the program folder or lie below it.
bool FileReplacer::EnsureFolder(const QString& folder, InstallResult& result) {
    if (folder.size() <= programFolder_.size())
        return true;
    if (ops_.status(folder).exists)
        return true;
    if (!EnsureFolder(folderOf(folder), result))
        return false;
    int error = 0;
    if (!ops_.makeDir(folder, &error)) {
        result.error = Reason(QStringLiteral("创建目录失败:"), folder, error);
        return false;
    }
    createdFolders_.append(folder);
    return true;
}

bool FileReplacer::WriteBeside(QList<Item>& items, InstallResult& result) {
    for (Item& item : items) {
        if (!EnsureFolder(folderOf(item.target), result))
            return false;
        int error = 0;
        // What a run that was stopped left behind is no file of ours any more.
        if (ops_.status(item.temp).exists)
            ops_.removeFile(item.temp, nullptr);
        if (!ops_.copyFile(item.source, item.temp, &error)) {
            item.state = Item::Written; // a part of it may be there: removed on the way back
            result.error = Reason(QStringLiteral("写入文件失败:"), item.temp, error);
            return false;
        }
        // Set before setMode, so that a failure there still has the temporary file removed by
        // RollBack.
        item.state = Item::Written;
        if (!ops_.setMode(item.temp, item.mode, &error)) {
            result.error = Reason(QStringLiteral("设置文件权限失败:"), item.temp, error);
            return false;
        }
    }
    return true;
}

bool FileReplacer::SwapIn(QList<Item>& items, InstallResult& result) {
    for (Item& item : items) {
        int error = 0;
        if (item.hadTarget) {
            if (!ops_.rename(item.target, item.backup, &error)) {
                result.error = Reason(QStringLiteral("保留原文件失败:"), item.target, error);
                return false;
            }
            // Recorded before the second rename: if that fails, the target name is vacant and this
            // state tells RollBack to bring the backup back.
            item.state = Item::BackedUp;
        }
        if (!ops_.rename(item.temp, item.target, &error)) {
            result.error = Reason(QStringLiteral("替换文件失败:"), item.target, error);
            return false;
        }
        item.state = Item::Swapped;
    }
    return true;
}

void FileReplacer::RollBack(QList<Item>& items, InstallResult& result) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Item& item = *it;
        int error = 0;
        // A new file that had no predecessor has no backup, so undoing it means deleting it.
        if (item.state == Item::Swapped && !item.hadTarget) {
            if (!ops_.removeFile(item.target, &error))
                log_(Reason(QStringLiteral("删除新文件失败:"), item.target, error));
        } else if (item.state == Item::Swapped || item.state == Item::BackedUp) {
            // From Swapped this rename replaces the new file with the old one; from BackedUp it
            // fills the vacant name.
            if (ops_.rename(item.backup, item.target, &error)) {
                log_(QStringLiteral("已恢复:") + item.target);
            } else {
                log_(Reason(QStringLiteral("恢复原文件失败:"), item.target, error) +
                     QStringLiteral(",原文件保存在") + item.backup);
                result.notRestored.append(item.target + QStringLiteral(" <- ") + item.backup);
            }
        }
        // A swapped item's temporary file has already become the target, hence the check; a
        // Planned item wrote none in this run.
        if (item.state != Item::Planned && ops_.status(item.temp).exists)
            ops_.removeFile(item.temp, nullptr);
    }
    // Runs after the files are gone and from the last folder made to the first, since removeDir
    // takes only empty folders and a parent is empty only after its children.
    for (auto it = createdFolders_.crbegin(); it != createdFolders_.crend(); ++it)
        ops_.removeDir(*it, nullptr);
    createdFolders_.clear();
    result.outcome = result.notRestored.isEmpty() ? InstallResult::Outcome::RolledBack
                                                  : InstallResult::Outcome::NotRestored;
    if (result.notRestored.isEmpty())
        log_(QStringLiteral("程序目录已恢复原状,升级文件仍保留在DownLoad目录中."));
}

// Every target is in place by now, so a failed deletion is logged and the outcome stays Installed.
// A source that can't be deleted remains in DownLoad and is planned again by the next run.
void FileReplacer::Finish(QList<Item>& items, InstallResult& result) {
    result.outcome = InstallResult::Outcome::Installed;
    for (const Item& item : items) {
        int error = 0;
        log_(QStringLiteral("已安装:") + item.name +
             QStringLiteral(" (权限%1)").arg(QString::number(item.mode, 8)));
        result.installed.append(item.name);
        if (item.hadTarget && !ops_.removeFile(item.backup, &error))
            log_(Reason(QStringLiteral("删除原文件的副本失败:"), item.backup, error));
        if (!ops_.removeFile(item.source, &error))
            log_(Reason(QStringLiteral("从DownLoad删除已安装的文件失败:"), item.source, error));
    }
    // Folders of DownLoad that the install emptied go too, deepest first.
    QStringList folders;
    // For "a/b/c.txt" this collects DownLoad/a/b and then DownLoad/a; the length test stops it
    // before DownLoad itself.
    for (const Item& item : items)
        for (QString folder = folderOf(item.source); folder.size() > downloadFolder_.size();
             folder = folderOf(folder))
            if (!folders.contains(folder))
                folders.append(folder);
    // More slashes mean a deeper folder. One that still holds something, such as an unfinished
    // ".Zzip", is not empty and stays.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& folder : folders)
        ops_.removeDir(folder, nullptr);
    log_(QStringLiteral("升级完成,共安装%1个文件.").arg(items.size()));
}

} // namespace replacer
