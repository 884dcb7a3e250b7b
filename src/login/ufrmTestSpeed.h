#pragma once
// The site speed test: one TCP connect per site of Client.ini, timed with a monotonic clock,
// and the choice of the fastest. Shown as a dialog, or kept hidden by the login dialog,
// which takes the fastest site measured so far when the user logs in.

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

class QPushButton;
class QTableWidget;
class QTcpSocket;
class QTimer;

class TfrmTestSpeed : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNoResult = 99999;
    // A connect slower than this counts as failed: such a site is no choice for trading.
    static constexpr int kConnectLimitMs = 5000;

    explicit TfrmTestSpeed(QString clientIniPath, QWidget* parent = nullptr);
    ~TfrmTestSpeed() override;

    // (Re)loads the sites of Client.ini; nothing when the file does not exist.
    void LoadServers();
    // "重新测试": connects to every site at once.
    void StartTest();
    // Chooses the fastest site so far (ties keep the earlier one; none connected: site 1).
    void ChooseFastest();
    // The chosen site's number, from 1.
    int Result() const { return result_; }
    // Milliseconds of a site's connect; kNoResult while connecting or after a failure.
    int ResultOf(int index) const { return entries_.value(index).ms; }
    int SiteCount() const { return int(entries_.size()); }
    bool Running() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    struct Entry {
        QString line;
        QTcpSocket* socket = nullptr;
        QElapsedTimer started;
        int ms = kNoResult;
        bool connecting = false;
    };
    void ShowResult(int index, bool connected);
    void dropSockets();
    void checkDone();

    QString clientIni_;
    QList<Entry> entries_;
    int fastest_ = 0;
    int result_ = 1;
    QTableWidget* grid_ = nullptr;
    QPushButton* btnTest_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QTimer* tmrEnable_ = nullptr;
    QTimer* tmrLimit_ = nullptr;
};
