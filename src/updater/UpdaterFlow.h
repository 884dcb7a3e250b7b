#pragma once
// The updater's step machine, widget-free: fetch the list, download, inflate, confirm,
// hand over to Replacer. The window is reached through UpdaterView; tests drive the flow
// with a view of their own or through the real window.

#include "DownloadDecision.h"
#include "HttpDownloader.h"
#include "UpdateList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

namespace updrift {

class TMyTcpComm;

class UpdaterView {
public:
    virtual ~UpdaterView() = default;
    virtual void AddLog(const QString& text) = 0;
    virtual void AddListRow(const QString& name, const QString& size, const QString& version) = 0;
    virtual void ShowPage(int page) = 0;                   // 0 the list, 1 the download
    virtual void SetListHint(const QString& text) = 0;     // lblHint1
    virtual void SetDownloadHint(const QString& text) = 0; // lbl2
    virtual void SetDownFileName(const QString& text) = 0; // lblDownFileName
    virtual void SetProgress(int percent) = 0;             // lblPosition, pnlProcessBar
    virtual void CloseWindow() = 0;
};

struct UpdaterSettings {
    int downloadType = 1; // 1 HTTP; 2, 3 the update service; others: idle
    QString url;
};

class UpdaterFlow : public QObject {
    Q_OBJECT
public:
    enum Step : unsigned char {
        FetchList = 0,
        Download = 1,
        Inflate = 2,
        Confirm = 3,
        HandOver = 4,
        Closing = 5
    };

    // Starts a program detached; false when it could not be started.
    using Launcher =
        std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)>;

    // appFolder: the updater's folder; clientExe: its first argument.
    UpdaterFlow(UpdaterView& view, QString appFolder, QString clientExe, UpdaterSettings settings,
                QObject* parent = nullptr);
    ~UpdaterFlow() override;

    void setTickInterval(int milliseconds);
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    HttpDownloader& http() { return *http_; }

    void Start();
    // The Cancel button.
    void Cancel();
    // The window closes: late network notices are ignored from here on.
    void FormClose();

    int step() const { return step_; }
    int pending() const { return pending_; }
    const QList<TUpdate>& list() const { return list_; }
    const QString& listUrl() const { return listUrl_; }
    QString downloadFolder() const { return folders_.downloadFolder; }
    QTimer* webTimer() const { return tmrWebDownload_; }
    QTimer* tcpTimer() const { return tmrTcpDown_; }

protected:
    bool event(QEvent* event) override;

private:
    bool tcpMode() const { return settings_.downloadType == 2 || settings_.downloadType == 3; }
    void startTimer();
    void close();
    void onWebTick();
    void onTcpTick();
    void RunLaterStep();

    // HTTP mode.
    void FetchUpdateList();
    void onListFetched(bool ok, const QByteArray& body, const QString& error);
    void DownloadFiles();
    void DownloadNext();
    void onFileFinished(HttpDownloader::Outcome outcome, const QString& error);
    void FinishDownloads();

    // TCP mode.
    void ConnectService();
    void WMFileList(int lParam);
    void RequestNextFile();
    void WMFileReceived(int lParam);
    void ReportFailedFile();

    // Both.
    void ShowList();
    bool NeedDownload(TUpdate& entry);
    bool AcceptDownloaded(TUpdate& entry, qint64 size);
    void DecompressFiles();
    void ConfirmUpdate();
    void StartReplacer();

    UpdaterView& view_;
    QString clientExe_;
    UpdaterSettings settings_;
    FolderLayout folders_;
    QString listUrl_;
    QList<TUpdate> list_;
    unsigned char step_ = FetchList;
    int cursor_ = 0;
    int current_ = -1;
    int pending_ = 0;
    bool firstRequest_ = true;
    QTimer* tmrWebDownload_;
    QTimer* tmrTcpDown_;
    HttpDownloader* http_;
    TMyTcpComm* tcp_ = nullptr;
    Launcher launcher_;
};

} // namespace updrift
