/*
 * Makes a short random code, paints it as a picture and compares what was typed with it. Make
 * draws from the alphabet of the given type, and Draw paints any code handed to it, so the caller
 * keeps the text for Matches. Both take the generator from the caller and advance it.
 */
#include "login/VerifyCode.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace verify_code {

QString Alphabet(int type) {
    switch (type) {
    case 0:
        return QStringLiteral("0123456789");
    case 1:
        return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    default:
        return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    }
}

QString Make(int type, QRandomGenerator& random) {
    const QString alphabet = Alphabet(type);
    QString code;
    // bounded excludes its upper limit, so the index stays inside the alphabet.
    for (int i = 0; i < kLength; ++i)
        code += alphabet[int(random.bounded(alphabet.size()))];
    return code;
}

QPixmap Draw(const QString& code, QRandomGenerator& random) {
    static constexpr int kIntensities[] = {0, 64, 128, 192};
    auto intensity = [&] { return kIntensities[random.bounded(4)]; };
    QPixmap picture(kWidth, kHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Leaves a one-pixel edge, which the frame drawn at the end covers.
    painter.fillRect(1, 1, kWidth - 2, kHeight - 2, QApplication::palette().color(QPalette::ToolTipBase));
    int x = 1;
    for (QChar c : code) {
        QFont font(QStringLiteral("Arial Black"));
        font.setPointSize(18);
        font.setBold(true);
        font.setItalic(random.bounded(2) == 1);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, intensity()));
        const QFontMetrics metrics(font);
        // A gap of 0 to 9 pixels goes before each character; x then moves on by the character's
        // own width, so they follow one another.
        x += int(random.bounded(10));
        // The random shift of -1..6 pixels moves the characters around the middle line,
        // never out of the picture.
        const int y = -1 + int(random.bounded(8));
        painter.drawText(x, (kHeight + metrics.capHeight()) / 2 + y - 3, QString(c));
        x += metrics.horizontalAdvance(c);
    }
    for (int i = 0; i < 51; ++i) {
        const int x0 = 2 + int(random.bounded(kWidth - 2));
        const int y0 = 2 + int(random.bounded(kHeight - 2));
        // A light blue: base 0xF0CAA6 (BGR) plus a little.
        const int bgr = 15780518 + int(random.bounded(100));
        // The lowest byte is red: the base alone gives red 166, green 202, blue 240.
        painter.setPen(QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
        painter.drawLine(x0, y0, x0 - int(random.bounded(5)), y0 - int(random.bounded(5)));
    }
    painter.setPen(QColor(intensity(), intensity(), intensity()));
    painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
    return picture;
}

bool Matches(const QString& typed, const QString& shown) {
    // Empty input is refused first, so it does not match even an empty code.
    return !typed.isEmpty() && typed.toUpper() == shown.toUpper();
}

} // namespace verify_code
