/*
 * Builds a fixed-size frameless box in the constructor and fills in what depends on the language
 * and on the program file when it is shown. The background is a gradient painted behind the child
 * labels, whose white text comes from the style sheet. A left press that reaches the dialog hands
 * the move to the window system, and the button ends the dialog through accept.
 */
#include "ufrmAbout.h"

#include "foundation/uSDK.h"
#include "foundation/ui/uTranslateForm.h"
#include "uDialogSupport.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

// An empty path falls back to the running executable; otherwise the argument is moved into the
// member.
TfrmAbout::TfrmAbout(QWidget* parent, QString programPath)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      programPath_(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(programPath)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(380, 200);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);

    auto* lblTitle1 = new QLabel(QStringLiteral("Quillmark 期货交易客户端"), this);
    lblTitle1->setObjectName(QStringLiteral("lblTitle1"));
    QFont titleFont = font;
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    lblTitle1->setFont(titleFont);
    auto* lblTitle2 = new QLabel(QStringLiteral("网上期货交易系统"), this);
    lblTitle2->setObjectName(QStringLiteral("lblTitle2"));
    auto* lblVersionCaption = new QLabel(QStringLiteral("版本："), this);
    lblVersionCaption->setObjectName(QStringLiteral("lblVersionCaption"));
    lblVersion_ = new QLabel(this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    btn1_ = new QPushButton(QStringLiteral("确定"), this);
    btn1_->setObjectName(QStringLiteral("btn1"));
    btn1_->setFlat(true);
    btn1_->setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QLabel { color: white; } QPushButton { color: white; border: 1px solid white;"
                                 " padding: 3px 16px; }"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(28, 28, 20, 16);
    layout->addWidget(lblTitle1, 0, 0, 1, 3);
    layout->addWidget(lblTitle2, 1, 0, 1, 3);
    // Row 2 holds no widget and takes the spare height, which keeps the version row at the bottom
    // edge.
    layout->setRowStretch(2, 1);
    layout->addWidget(lblVersionCaption, 3, 0);
    layout->addWidget(lblVersion_, 3, 1);
    layout->addWidget(btn1_, 3, 2, Qt::AlignRight);
    layout->setColumnStretch(1, 1);

    connect(btn1_, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // The version is read at each show and written after the translation pass, which on the first
    // show finds this label still empty.
    lblVersion_->setText(TToolKit::GetFileVersion(programPath_));
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

void TfrmAbout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), height());
    // The gradient runs from the top left corner to the bottom right one, in widget coordinates.
    gradient.setColorAt(0, QColor(0x0B, 0x3D, 0x6E));
    gradient.setColorAt(1, QColor(0x1F, 0x7A, 0xB8));
    painter.fillRect(rect(), gradient);
}

void TfrmAbout::mousePressEvent(QMouseEvent* event) {
    // The window has no title bar: the picture is where it is dragged.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}
