/*
 * Runs an update one step at a time: step_ says what comes next and a one-shot timer tick carries
 * it out, so control returns to the event loop between steps. Type 1 works through
 * HttpDownloader's signals, types 2 and 3 through events that report on TMyTcpComm; both fill
 * list_, walk it with cursor_ and meet again in FinishDownloads. From there inflating, confirming
 * and handing over are shared. pending_ counts files wanted but not yet inflated, and an entry's
 * Ready flag decides whether it is inflated. The handlers for network results check step_ first,
 * so an answer that comes after closing changes nothing.
 */
#include "UpdaterFlow.h"

#include "ErrorTexts.h"
#include "InflatedMode.h"
#include "ZzipInflater.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "platform/Gbk.h"
#include "uMyTcpComm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>

namespace updrift {

namespace {

// Gives QProcess's overloaded startDetached the one signature Launcher needs; it is the default
// until setLauncher replaces it. The arguments travel as a list, so a blank in a path needs no
// quoting.
bool startDetached(const QString& program, const QStringList& arguments, const QString& folder) {
    return QProcess::startDetached(program, arguments, folder);
}

// A file for Replacer to install: one inflated now or prepared by an earlier run. A ".Zzip"
// still there after inflating is one that did not arrive whole (a partial file kept for the
// next run, or what a failed request left): it installs nothing. Folders do not count.
bool holdsFileToInstall(const QString& folder) {
    // Hidden has to be asked for, as the iterator skips hidden files otherwise. Linked folders are
    // not entered, because FollowSymlinks is not set.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A path that WithoutZzip leaves unchanged has no ".Zzip" ending, so one such file is
        // enough to answer true.
        if (WithoutZzip(path) == path)
            return true;
    }
    return false;
}

} // namespace

UpdaterFlow::UpdaterFlow(UpdaterView& view, QString appFolder, QString clientExe, UpdaterSettings settings,
                         QObject* parent)
    : QObject(parent), view_(view), clientExe_(std::move(clientExe)), settings_(std::move(settings)),
      tmrWebDownload_(new QTimer(this)), tmrTcpDown_(new QTimer(this)), http_(new HttpDownloader(this)),
      launcher_(startDetached) {
    // Paths are built below by plain concatenation, so the folder must end in a slash: "/opt/app"
    // becomes "/opt/app/" and the downloads go to "/opt/app/DownLoad/".
    if (!appFolder.endsWith(u'/'))
        appFolder += u'/';
    folders_.appFolder = appFolder;
    folders_.downloadFolder = appFolder + QStringLiteral("DownLoad/");
    listUrl_ = MakeListUrl(settings_.url);
    tmrWebDownload_->setObjectName(QStringLiteral("tmrWebDownload"));
    tmrTcpDown_->setObjectName(QStringLiteral("tmrTcpDown"));
    for (QTimer* timer : {tmrWebDownload_, tmrTcpDown_}) {
        timer->setInterval(1000);
        // Single shot means no step repeats by itself: whoever finishes a step sets step_ and then
        // calls startTimer for the next one.
        timer->setSingleShot(true);
    }
    connect(tmrWebDownload_, &QTimer::timeout, this, &UpdaterFlow::onWebTick);
    connect(tmrTcpDown_, &QTimer::timeout, this, &UpdaterFlow::onTcpTick);
    connect(http_, &HttpDownloader::listFetched, this, &UpdaterFlow::onListFetched);
    connect(http_, &HttpDownloader::fileFinished, this, &UpdaterFlow::onFileFinished);
    connect(http_, &HttpDownloader::progress, this, [this](int percent) { view_.SetProgress(percent); });
}

UpdaterFlow::~UpdaterFlow() = default;

// Sets both timers, whichever mode is in use. QTimer starts counting afresh if the interval
// changes while it is running.
void UpdaterFlow::setTickInterval(int milliseconds) {
    tmrWebDownload_->setInterval(milliseconds);
    tmrTcpDown_->setInterval(milliseconds);
}

void UpdaterFlow::Start() {
    step_ = FetchList;
    if (settings_.downloadType == 1) {
        view_.ShowPage(0);
        tmrWebDownload_->start();
    } else if (tcpMode()) {
        tmrTcpDown_->start();
    } else {
        // Nothing to do, but the user learns why nothing happens.
        const QString text = TranslateText(QStringLiteral("未知的升级方式:"), kTransMsg) +
                             QString::number(settings_.downloadType);
        view_.SetListHint(text);
        view_.AddLog(text);
        PromptService::instance().error(text, QStringLiteral("错误信息"));
    }
}

// Schedules the step now in step_, on the timer that belongs to the mode. After FormClose it does
// nothing, so a step that ends late cannot revive the flow.
void UpdaterFlow::startTimer() {
    if (step_ == Closing)
        return;
    (tcpMode() ? tmrTcpDown_ : tmrWebDownload_)->start();
}

void UpdaterFlow::close() {
    FormClose();
    view_.CloseWindow();
}

void UpdaterFlow::FormClose() {
    // Set before the abort and the Close below, so that any result they deliver at once already
    // meets the step checks in the handlers and is dropped.
    step_ = Closing;
    tmrWebDownload_->stop();
    tmrTcpDown_->stop();
    http_->abort();
    if (tcp_) {
        tcp_->Close();
        // deleteLater rather than delete, since closing can begin while one of this object's
        // notices is still being handled. Clearing tcp_ right away lets the null checks elsewhere
        // take effect before the object is gone.
        tcp_->deleteLater();
        tcp_ = nullptr;
    }
}

void UpdaterFlow::Cancel() {
    // At HandOver the user has already agreed in ConfirmUpdate, so the short circuit closes
    // without asking again.
    if (step_ == HandOver ||
        PromptService::instance().question(QStringLiteral("升级尚未全部完成，确实要退出吗？"),
                                           QStringLiteral("操作提示")))
        close();
}

// Fetching and downloading are the two steps that differ by mode; the others fall through to
// RunLaterStep, as they do in onTcpTick.
void UpdaterFlow::onWebTick() {
    tmrWebDownload_->stop();
    switch (step_) {
    case FetchList:
        FetchUpdateList();
        break;
    case Download:
        view_.ShowPage(1);
        DownloadFiles();
        break;
    default:
        RunLaterStep();
        break;
    }
}

// The steps after the download are the same in both modes.
void UpdaterFlow::RunLaterStep() {
    switch (step_) {
    case Inflate:
        DecompressFiles();
        break;
    case Confirm:
        ConfirmUpdate();
        break;
    case HandOver:
        // The updater closes whether or not Replacer could be started; StartReplacer puts a
        // failure in the log.
        StartReplacer();
        close();
        break;
    default:
        break;
    }
}

void UpdaterFlow::onTcpTick() {
    tmrTcpDown_->stop();
    switch (step_) {
    case FetchList:
        ConnectService();
        break;
    case Download:
        view_.ShowPage(1);
        RequestNextFile();
        break;
    default:
        RunLaterStep();
        break;
    }
}

// ---- HTTP mode ----

void UpdaterFlow::FetchUpdateList() {
    const QUrl url = EntryUrl(listUrl_);
    if (!url.isValid()) {
        // An unusable address takes the same path as a failed request, with the address itself as
        // the error text, so the user gets one kind of message and the flow closes.
        onListFetched(false, {}, listUrl_);
        return;
    }
    http_->fetchList(url);
}

void UpdaterFlow::onListFetched(bool ok, const QByteArray& body, const QString& error) {
    // A result that arrives after closing, or once the list is already in, must not replace list_
    // under a running download.
    if (step_ != FetchList)
        return;
    if (!ok) {
        view_.AddLog(listUrl_ + u' ' + error);
        PromptService::instance().error(TranslateText(QStringLiteral("错误"), kTransMsg) + u':' + error +
                                            u'.' +
                                            TranslateText(QStringLiteral("自动升级即将退出."), kTransMsg),
                                        QStringLiteral("获得升级文件列表"));
        close();
        return;
    }
    // The body is decoded from GBK before parsing. When the parser returns nothing, the user is
    // told there is nothing to update and the flow closes.
    const std::optional<QList<TUpdate>> parsed = ParseUpdateList(gbk::decode(body));
    view_.SetListHint(TranslateText(QStringLiteral("升级列表获取完毕！"), kTransMsg));
    if (!parsed) {
        PromptService::instance().information(QStringLiteral("没有待升级文件,退出升级!"),
                                              QStringLiteral("系统提示"));
        close();
        return;
    }
    list_ = *parsed;
    ShowList();
    step_ = Download;
    startTimer();
}

void UpdaterFlow::ShowList() {
    for (const TUpdate& entry : list_)
        if (!IsOtherClientEdition(entry.FileName, clientExe_))
            view_.AddListRow(WithoutZzip(entry.FileName), entry.Size, entry.Ver);
}

// Resets the counters once per run; DownloadNext is then called again after each finished file and
// must carry on from cursor_, not start over.
void UpdaterFlow::DownloadFiles() {
    pending_ = 0;
    cursor_ = 0;
    DownloadNext();
}

// Starts at most one download and returns; onFileFinished calls it again for the next. Entries
// that need no download or cannot be started are passed over in the loop. Once the list is used
// up, FinishDownloads moves the flow on, even if nothing had to be downloaded.
void UpdaterFlow::DownloadNext() {
    // step_ is checked on each pass because the flow may be closed while an entry is being dealt
    // with, for instance during a message box.
    while (step_ == Download && cursor_ < list_.size()) {
        const int index = cursor_++;
        TUpdate& entry = list_[index];
        if (!NeedDownload(entry))
            continue;
        // Counted before anything can go wrong. An entry given up below keeps its count but never
        // becomes Ready, so DecompressFiles later finds pending_ above zero and asks before a
        // partial update.
        ++pending_;
        current_ = index;
        // The name is dereferenced unchecked: this relies on decideDownload answering Download
        // only for names that ConfinedZzipName accepts.
        const QString name = *ConfinedZzipName(entry.FileName);
        const QString target = folders_.downloadFolder + name;
        const QString folder = QFileInfo(target).absolutePath();
        const QUrl url = EntryUrl(entry.Url);
        view_.SetDownFileName(entry.FileName);
        // A partial file from an earlier run counts: the bar goes on from there.
        const std::optional<qint64> listed = ListedSize(entry.Size);
        const qint64 have = QFileInfo(target).size();
        // With 500 bytes on disk and 2000 listed, the bar starts at 500 * 100 / 2000 = 25. A
        // missing file has size 0, a listed size of 0 is kept out of the division, and the clamp
        // holds an oversized file at 100.
        view_.SetProgress(listed && *listed > 0 ? int(std::clamp<qint64>(have * 100 / *listed, 0, 100)) : 0);
        if (!QDir().mkpath(folder)) {
            PromptService::instance().error(TranslateText(QStringLiteral("创建文件错误:"), kTransMsg) +
                                                folder,
                                            QStringLiteral("错误信息"));
            continue;
        }
        if (!url.isValid()) {
            view_.AddLog(entry.FileName +
                         TranslateText(QStringLiteral(":下载地址无效,取消下载."), kTransMsg) + entry.Url);
            continue;
        }
        http_->download(url, target, ListedSize(entry.Size));
        return;
    }
    if (step_ == Download)
        FinishDownloads();
}

void UpdaterFlow::onFileFinished(HttpDownloader::Outcome outcome, const QString& error) {
    // current_ is the index of the file being fetched; -1 means that no result is expected.
    if (step_ != Download || current_ < 0)
        return;
    TUpdate& entry = list_[current_];
    switch (outcome) {
    case HttpDownloader::Outcome::Complete:
        // The size is read from disk, since HttpDownloader wrote the file itself. The result is
        // not needed here, as AcceptDownloaded records it in entry.Ready.
        AcceptDownloaded(entry,
                         QFileInfo(folders_.downloadFolder + *ConfinedZzipName(entry.FileName)).size());
        break;
    case HttpDownloader::Outcome::NoRange:
        // The partial file stays for the next run.
        view_.AddLog(entry.FileName +
                     TranslateText(QStringLiteral(":服务器不支持断点续传,未写入."), kTransMsg) + u' ' +
                     error);
        break;
    case HttpDownloader::Outcome::WrongSize:
        view_.AddLog(entry.FileName +
                     TranslateText(QStringLiteral(":文件大小与升级列表不符,不予下载."), kTransMsg) + u' ' +
                     error);
        break;
    case HttpDownloader::Outcome::Failed:
        view_.AddLog(entry.FileName + u' ' + error);
        PromptService::instance().error(TranslateText(QStringLiteral("连接断开"), kTransMsg) +
                                            TranslateText(QStringLiteral("……"), kTransMsg),
                                        QStringLiteral("错误信息"));
        break;
    }
    // Whatever the outcome, the next file gets its turn: one failure does not end the run but
    // leaves its entry counted in pending_.
    DownloadNext();
}

void UpdaterFlow::FinishDownloads() {
    view_.SetDownloadHint(TranslateText(QStringLiteral("文件下载完毕！"), kTransMsg));
    view_.AddLog(TranslateText(QStringLiteral("开始解压......"), kTransMsg));
    view_.SetDownFileName({});
    // With no current file and the step moved on, a late file notice from either mode is ignored.
    current_ = -1;
    step_ = Inflate;
    startTimer();
}

// ---- TCP mode ----

void UpdaterFlow::ConnectService() {
    const QString url = settings_.url.trimmed();
    const qsizetype blank = url.indexOf(u' ');
    const QString address = blank < 0 ? url : url.left(blank);
    const QString port = blank < 0 ? QString() : url.mid(blank + 1).trimmed();
    tcp_ = new TMyTcpComm(this, this);
    tcp_->SetProgressHandler([this](int percent) { view_.SetProgress(percent); });
    tcp_->Connect(address, port);
}

// Takes the two service notices and leaves other events to QObject. The casts rely on these two
// event types being carried by UpdateServiceEvent and nothing else.
bool UpdaterFlow::event(QEvent* event) {
    if (event->type() == WM_FILE_LIST) {
        WMFileList(static_cast<UpdateServiceEvent*>(event)->lParam);
        return true;
    }
    if (event->type() == WM_FILE_RECEIVED) {
        WMFileReceived(static_cast<UpdateServiceEvent*>(event)->lParam);
        return true;
    }
    return QObject::event(event);
}

// Zero means the list has arrived; another value means the connection is lost, which can be
// reported at any step.
void UpdaterFlow::WMFileList(int lParam) {
    if (step_ == Closing)
        return;
    if (lParam != 0) {
        view_.SetListHint(TranslateText(QStringLiteral("连接断开"), kTransMsg));
        if (tcp_ && !tcp_->lastError().isEmpty())
            view_.AddLog(tcp_->lastError());
        // Once every file is in, the connection is no longer needed.
        if (step_ >= Inflate)
            return;
        // Both timers stop before a message is shown, so a tick already scheduled cannot move the
        // flow on behind it.
        tmrWebDownload_->stop();
        tmrTcpDown_->stop();
        if (step_ == Download)
            ReportFailedFile();
        else
            PromptService::instance().error(
                QStringLiteral(
                    "由于您的网络环境比较差或升级服务器已关闭,自动升级程序将退出,请选择非交易时间重新尝试"),
                QStringLiteral("获得升级文件列表"));
        close();
        return;
    }
    if (step_ != FetchList || !tcp_)
        return;
    list_ = ParseServiceList(tcp_->ListText());
    ShowList();
    view_.SetListHint(TranslateText(QStringLiteral("升级列表获取完毕！"), kTransMsg));
    if (!list_.isEmpty()) {
        step_ = Download;
        startTimer();
    } else {
        // Set ahead of the message so that a lost connection reported meanwhile is ignored instead
        // of raising a second box.
        step_ = Closing;
        PromptService::instance().information(QStringLiteral("没有待升级文件,退出升级!"),
                                              QStringLiteral("系统提示"));
        close();
    }
}

void UpdaterFlow::RequestNextFile() {
    // This method is called by the timer tick and again after each received file, so the counters
    // may be reset on the first call alone; a later reset would request the list from the top
    // again.
    if (std::exchange(firstRequest_, false)) {
        pending_ = 0;
        cursor_ = 0;
    }
    while (step_ == Download && tcp_ && cursor_ < list_.size()) {
        const int index = cursor_++;
        TUpdate& entry = list_[index];
        if (!NeedDownload(entry))
            continue;
        ++pending_;
        current_ = index;
        view_.SetDownFileName(entry.FileName);
        view_.SetProgress(0);
        // When the list gives no usable size, 1 is passed in its place.
        tcp_->SetExpectedSize(ListedSize(entry.Size).value_or(1));
        // The request carries the file name as scrambled GBK bytes. The answer comes back as
        // WM_FILE_RECEIVED, and WMFileReceived then asks for the next, so one request is open at a
        // time and current_ tells whose bytes arrive.
        if (!tcp_->SendPacket(kFuncFile, TToolKit::ScrambleBytes(gbk::encode(entry.FileName))))
            view_.AddLog(entry.FileName + TranslateText(QStringLiteral(":请求发送失败."), kTransMsg));
        return;
    }
    if (step_ == Download)
        FinishDownloads();
}

void UpdaterFlow::ReportFailedFile() {
    const QString name = current_ >= 0 ? list_[current_].FileName : QString();
    PromptService::instance().error(
        TranslateText(QStringLiteral("连接错误!下载"), kTransMsg) + QStringLiteral(" < ") + name +
            QStringLiteral(" > ") +
            TranslateText(
                QStringLiteral("失败!可能当前网络环境比较差或升级服务器已关闭,请选择非交易时间重新尝试."),
                kTransMsg),
        QStringLiteral("错误信息"));
}

void UpdaterFlow::WMFileReceived(int lParam) {
    if (step_ != Download || current_ < 0 || !tcp_)
        return;
    if (lParam != 0) {
        ReportFailedFile();
        return;
    }
    TUpdate& entry = list_[current_];
    const QByteArray bytes = tcp_->TakeFileBytes();
    const QString target = folders_.downloadFolder + *ConfinedZzipName(entry.FileName);
    const QString folder = QFileInfo(target).absolutePath();
    // The bytes are still in memory, so a file of the wrong size never reaches the disk. Its entry
    // stays counted in pending_.
    if (AcceptDownloaded(entry, bytes.size())) {
        QSaveFile file(target);
        if (!QDir().mkpath(folder)) {
            entry.Ready = false;
            PromptService::instance().error(TranslateText(QStringLiteral("创建文件错误:"), kTransMsg) +
                                                folder,
                                            QStringLiteral("DownLoad"));
        } else if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            entry.Ready = false;
            // The box names the folder; the log keeps why the system refused.
            view_.AddLog(target + u' ' + ExplainSystemText(file.errorString()));
            PromptService::instance().error(TranslateText(QStringLiteral("写入文件错误:"), kTransMsg) +
                                                folder,
                                            QStringLiteral("DownLoad"));
        }
    }
    RequestNextFile();
}

// ---- both modes ----

bool UpdaterFlow::NeedDownload(TUpdate& entry) {
    const std::optional<QString> name = ConfinedZzipName(entry.FileName);
    // A name that ConfinedZzipName rejects is never looked up on disk; the decision is then made
    // from default facts.
    const DiskFacts facts = name ? gatherFacts(*name, folders_) : DiskFacts{};
    const Decision decision = decideDownload(entry, clientExe_, facts);
    view_.AddLog(entry.FileName + TranslateText(decisionLogText(decision), kTransMsg));
    switch (decision) {
    case Decision::AlreadyInstalled:
        // Both the inflated and the packed leftover go, or holdsFileToInstall would count an old
        // copy as something for Replacer to install.
        QFile::remove(folders_.downloadFolder + WithoutZzip(*name));
        QFile::remove(folders_.downloadFolder + *name);
        break;
    case Decision::AlreadyDownloaded:
        // Skips the download but still has to be inflated, so it is counted here; DecompressFiles
        // takes the count back.
        entry.Ready = true;
        ++pending_;
        break;
    default:
        break;
    }
    return decision == Decision::Download;
}

// Sets Ready by comparing sizes: 900 bytes against 1000 listed is refused and logged as
// (900/1000). An entry without a usable listed size is accepted at any size.
bool UpdaterFlow::AcceptDownloaded(TUpdate& entry, qint64 size) {
    const std::optional<qint64> listed = ListedSize(entry.Size);
    if (listed && *listed != size) {
        // Not the file the list names: never inflated.
        view_.AddLog(entry.FileName +
                     TranslateText(QStringLiteral(":文件大小与升级列表不符,不予解压."), kTransMsg) +
                     QStringLiteral(" (%1/%2)").arg(size).arg(*listed));
        entry.Ready = false;
        return false;
    }
    entry.Ready = true;
    return true;
}

void UpdaterFlow::DecompressFiles() {
    view_.SetProgress(100);
    for (TUpdate& entry : list_) {
        if (!entry.Ready)
            continue;
        const std::optional<QString> name = ConfinedZzipName(entry.FileName);
        if (!name)
            continue;
        view_.AddLog(TranslateText(QStringLiteral("解压文件:"), kTransMsg) + entry.FileName +
                     QStringLiteral("......"));
        const QString input = folders_.downloadFolder + *name;
        const QString output = folders_.downloadFolder + WithoutZzip(*name);
        const qint64 size = DecompressFile(input, output);
        // The archive goes whether or not it inflated, so a damaged one is not taken for a
        // finished download on the next run.
        QFile::remove(input);
        if (size < 0) {
            // DecompressFile leaves an existing output alone when it fails. A plain file from an
            // earlier run would then be installed in place of the one that failed, so it is
            // removed.
            QFile::remove(output);
            PromptService::instance().error(input + TranslateText(QStringLiteral(" :解压失败!"), kTransMsg),
                                            QStringLiteral("文件解压"));
            continue;
        }
        // An archive that inflates to nothing leaves no file to install, yet its entry counts as
        // done. So does one whose permissions could not be set.
        if (size == 0)
            QFile::remove(output);
        else if (!GiveInflatedMode(output, folders_.appFolder + WithoutZzip(*name)))
            view_.AddLog(output + TranslateText(QStringLiteral(":设置文件权限失败."), kTransMsg));
        --pending_;
    }
    view_.AddLog(TranslateText(QStringLiteral("解压完毕！"), kTransMsg));
    // Enter must not force a partial update: No is the default button.
    if (pending_ > 0 && !PromptService::instance().question(
                            QStringLiteral("升级文件尚未全部准备好，强制升级可能造成版本错乱，确定要升级吗?"),
                            QStringLiteral("操作提示"), false)) {
        close();
        return;
    }
    if (!holdsFileToInstall(folders_.downloadFolder)) {
        PromptService::instance().information(QStringLiteral("检测到没有待升级的文件,退出升级."),
                                              QStringLiteral("系统提示"));
        close();
        return;
    }
    view_.AddLog(TranslateText(QStringLiteral("正在启动更新程序..."), kTransMsg));
    step_ = Confirm;
    startTimer();
}

void UpdaterFlow::ConfirmUpdate() {
    const QString text =
        TranslateText(QStringLiteral("升级文件下载完毕，需要退出客户端程序便于更新！"), kTransMsg) + u'\n' +
        TranslateText(QStringLiteral("请确认客户端程序关闭后点击[确定]按钮继续;"), kTransMsg) + u'\n' +
        TranslateText(
            QStringLiteral(
                "点击[取消]按钮将退出自动更新，您可以在退出客户端后手工运行Replacer.exe进行程序更新操作"),
            kTransMsg);
    // Cancelling closes the updater but leaves the inflated files in the download folder, where
    // Replacer can still pick them up when run by hand.
    if (!PromptService::instance().okCancel(text, QStringLiteral("操作提示"))) {
        close();
        return;
    }
    step_ = HandOver;
    startTimer();
}

void UpdaterFlow::StartReplacer() {
    // By its absolute path in our own folder: never a program found through the search path
    // or the current folder.
    const QString program = QFileInfo(folders_.appFolder + QStringLiteral("Replacer")).absoluteFilePath();
    if (!QFileInfo(program).isFile()) {
        view_.AddLog(program + TranslateText(QStringLiteral(":文件不存在."), kTransMsg));
        return;
    }
    // Replacer gets the client's program path as its one argument and runs with the application
    // folder as its working folder.
    if (!launcher_(program, {clientExe_}, folders_.appFolder))
        view_.AddLog(program + TranslateText(QStringLiteral(":启动失败."), kTransMsg));
}

} // namespace updrift
