#pragma once
// The message window: on its system page the day's notices, the reserved verification
// phrase, the previous login's time and address and the risk text; on its personal page the
// day's message log. Made once by the main window and kept; shown without a modal loop.
// Every close continues the post-login steps through the close callback.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
struct TROperator;

// "2024-01-31 09:30:05" from the stored date (eight digits) and time (hours to milliseconds,
// leading zeros possibly missing); none when either is empty or the time is no time of day.
std::optional<QString> FormatLastLogin(const QString& date, const QString& time);

class TfrmSysMsg : public QDialog {
    Q_OBJECT
public:
    enum Page { SystemPage = 0, PersonalPage = 1 };

    explicit TfrmSysMsg(QWidget* parent = nullptr);

    // Where the system page reads the operator record at each showing (the main window's
    // Session::operatorRecord).
    using OperatorSource = std::function<TROperator()>;
    void SetOperatorSource(OperatorSource source) { operatorSource_ = std::move(source); }
    // The day's message log: <account>/Log/MyMsg<yyyyMMdd>.log, one scrambled line per message.
    void SetMsgLogFile(const QString& path) { msgLogFile_ = path; }
    // The main window sets it to post WM_LOGIN_STEP to itself.
    void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    int Mode() const { return mode_; }
    void SetMode(int mode);

    // Fills the page of the mode; the main window calls it to refresh an open window.
    void ShowMessages();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showSystemPage();
    void showPersonalPage();

    OperatorSource operatorSource_;
    QString msgLogFile_;
    std::function<void()> onClosed_;
    int mode_ = SystemPage;
    QTabWidget* pgcMsg_;
    QLabel* lblIdentityInfo_;
    QLabel* lblLastTimeC_;
    QLabel* lblLastIPC_;
    QPlainTextEdit* mmoSys_;
    QPlainTextEdit* mmoPersonMsg_;
    QLabel* lblRiskInfo_;
    QPushButton* btnOK_;
};
