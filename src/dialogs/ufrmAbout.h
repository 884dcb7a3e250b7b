#pragma once
// The about box: the program's name and its file version on a borderless picture that the
// mouse drags. Made for one modal use.

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // programPath: the program file whose version is shown (the running program by default).
    explicit TfrmAbout(QWidget* parent = nullptr, QString programPath = {});

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString programPath_;
    QLabel* lblVersion_;
    QPushButton* btn1_;
};
