#pragma once
// The recent bill shown after login while it waits for confirmation: save it, confirm it,
// or leave it unconfirmed. A confirmation that fails keeps the window open with the
// failure shown; opening orders stay refused until one succeeds. Every closing lets the
// post-login steps go on. Made once and kept by the main window.

#include <QDialog>
#include <QString>

class IBillHost;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmQueryBill : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQueryBill(IBillHost& host, QWidget* parent = nullptr);

    // Loads the lines of the bill file (code page 936) when it exists.
    void LoadBillFile(const QString& fileName);
    void SaveBill();
    void ConfirmBill();
    void CancelBill();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showFailure(const QString& failure);

    IBillHost& host_;
    QPlainTextEdit* mmoBillReport_;
    QLabel* lblHint_;
    QPushButton* btnSave_;
    QPushButton* btnConfirm_;
    QPushButton* btnCancel_;
};
