#pragma once
// The updater's one window: the list page (hint, file list), the download page (hint, file
// name, progress, log) and Cancel. A thin view over UpdaterFlow.

#include "UpdaterFlow.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace updrift {

class TfrmMain : public QWidget, public UpdaterView {
    Q_OBJECT
public:
    TfrmMain(const QString& appFolder, const QString& clientExe, const UpdaterSettings& settings,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    UpdaterFlow& flow() { return *flow_; }

    void AddLog(const QString& text) override;
    void AddListRow(const QString& name, const QString& size, const QString& version) override;
    void ShowPage(int page) override;
    void SetListHint(const QString& text) override;
    void SetDownloadHint(const QString& text) override;
    void SetDownFileName(const QString& text) override;
    void SetProgress(int percent) override;
    void CloseWindow() override;

    // The file version of the updater's own program, empty when it has none.
    static QString GetExeVersion();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();

    QStackedWidget* pgcMain_;
    QLabel* lblHint1_;
    QTreeWidget* lv1_;
    QLabel* lbl2_;
    QLabel* lblDownFileName_;
    QLabel* lblPosition_;
    QProgressBar* pnlProcessBar_;
    QPlainTextEdit* redtHint_;
    QPushButton* btn2_;
    UpdaterFlow* flow_;
    bool shown_ = false;
    bool closing_ = false;
};

} // namespace updrift
