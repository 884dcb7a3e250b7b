#pragma once
// The base of the client's dialogs: dialog border, client area 594 x 353, Tahoma 9 pt
// (12 pixels), centred on the desktop when shown.

#include <QDialog>

class TfrmBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaseForm(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
