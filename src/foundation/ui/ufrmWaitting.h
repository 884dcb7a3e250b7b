#pragma once
// The wait banner: borderless, always on top, 341 x 25, centred on the screen, showing one
// picture img1 (the wait message); translated when shown.

#include <QWidget>

class QLabel;

class TfrmWaitting : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWaitting(QWidget* parent = nullptr);
    QLabel* img1() const { return img1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* img1_;
};
