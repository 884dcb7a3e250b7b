#pragma once
// The site editor: one site's name, address (shown masked) and port.

#include <QDialog>

class QLineEdit;

class TfrmSetConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetConfig(QWidget* parent = nullptr);
    // 0 new site, 1 change a site.
    void SetEditMode(int mode);
    void SetFields(const QString& name, const QString& address, const QString& port);
    QString Name() const;
    QString Address() const;
    QString Port() const;
    // The checks of OK; a failure warns and focuses the field.
    bool CheckInput();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edtName_;
    QLineEdit* edtAddress_;
    QLineEdit* edtPort_;
};
