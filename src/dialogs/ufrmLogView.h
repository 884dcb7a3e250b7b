#pragma once
// "委托日志": the day's order log of the account, one hundred lines a page, opening on the
// last page. Made on first use and kept; each showing reloads the file of that day.

#include "OrderLogPages.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmLogView : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogView(QWidget* parent = nullptr);

    // The account folder; set by the main window before each showing.
    QString AccountDir;
    // Today's date for the file name; the local date unless a test fixes it.
    void SetToday(std::function<QDate()> today) { today_ = std::move(today); }

    void OpenLog(const QString& path);
    void Refresh();
    QString LogPath() const { return path_; }
    // The page moves of the four link labels.
    void MovePage(TOrderLogPages::Move move);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage();
    void setCurrentCaption();

    std::function<QDate()> today_;
    QString path_;
    TOrderLogPages pages_;
    QPlainTextEdit* mmoLog_;
    QPushButton* btnRefresh_;
    QLabel* lblTotal_;
    QLabel* lblCurrent_;
    QLabel* lblFirstPage_;
    QLabel* lblPageUp_;
    QLabel* lblPageDn_;
    QLabel* lblLastPage_;
    QPushButton* btnOk_;
};
