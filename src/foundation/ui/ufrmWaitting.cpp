#include "ufrmWaitting.h"

#include "foundation/uTransConst.h"
#include "uTranslateForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

// The Chinese wait message, drawn once; a translation library may replace it.
QPixmap waitPicture(const QSize& size, const QFont& font) {
    QPixmap picture(size);
    picture.fill(QColor(255, 255, 225));
    QPainter painter(&picture);
    painter.setPen(QColor(0, 0, 128));
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("正在处理，请稍候..."));
    return picture;
}

} // namespace

TfrmWaitting::TfrmWaitting(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmWaitting"));
    setWindowTitle(QStringLiteral("请稍候"));
    setFixedSize(341, 25);
    img1_ = new QLabel(this);
    img1_->setObjectName(QStringLiteral("img1"));
    img1_->setGeometry(rect());
    img1_->setPixmap(waitPicture(size(), font()));
}

void TfrmWaitting::showEvent(QShowEvent* event) {
    TranslateForm(this, QString::fromUtf8(kTransKeyPrefixes[kClientKeyPrefix]));
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    img1_->update();
    QWidget::showEvent(event);
}
