#include "ufrmBaseForm.h"

#include <QGuiApplication>
#include <QScreen>

TfrmBaseForm::TfrmBaseForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBaseForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    resize(594, 353);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);
}

void TfrmBaseForm::showEvent(QShowEvent* event) {
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}
