/*
 * Shows a window of keys that writes into a password edit by changing its value directly, without
 * sending key events. The constructor deals digits and letters out to fixed key positions at
 * random, and from then on the text on a key is the character it types. Toggle sets the target and
 * shows the one shared window; clicks then go through type, backspace and capsLock. The target is
 * held weakly, so each use checks that it still exists.
 */
#include "login/ufrmKeyBoard.h"

#include "foundation/ui/uSelfComponent.h"
#include "foundation/ui/uTranslateForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns null by itself if the window is destroyed, so the checks below never see a dangling
// pointer.
QPointer<TfrmKeyBoard> g_keyboard;

// Names the letter keys by position: the first 13, q to d, make the upper row and the other 13, f
// to m, the lower one. The names stay fixed while the faces are random.
const char kLetterOrder[] = "qwertyuiopasdfghjklzxcvbnm";

// Draws every entry of pool once, in random order.
QStringList shuffled(QStringList pool, QRandomGenerator& random) {
    QStringList out;
    // bounded(n) gives 0 to n-1 and takeAt removes the drawn entry, so nothing repeats: ten digits
    // are drawn with bounds 10, 9 and so on down to 1.
    while (!pool.isEmpty())
        out << pool.takeAt(int(random.bounded(pool.size())));
    return out;
}

QToolButton* makeKey(QWidget* parent, const QString& name, const QString& text, int width = 24) {
    auto* key = new QToolButton(parent);
    key->setObjectName(name);
    key->setText(text);
    key->setFixedSize(width, 24);
    // A click must not take the focus away from the password edit.
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

} // namespace

TfrmKeyBoard& TfrmKeyBoard::Instance() {
    // Made once and kept until the program ends: its layout must not change within a run.
    if (!g_keyboard)
        g_keyboard = new TfrmKeyBoard(QRandomGenerator::securelySeeded());
    return *g_keyboard;
}

bool TfrmKeyBoard::Exists() {
    return !g_keyboard.isNull();
}

// A visible keyboard is hidden whatever target is passed, and its old target stays set. Otherwise
// target and position are set before show, so it appears in place and ready to type.
void TfrmKeyBoard::Toggle(TPasswordEdit* target, const QPoint& pos) {
    TfrmKeyBoard& keyboard = Instance();
    if (keyboard.isVisible()) {
        keyboard.hide();
        return;
    }
    keyboard.SetTarget(target);
    keyboard.move(pos);
    keyboard.show();
}

// Tests the pointer instead of calling Instance, which would create a keyboard just to close it.
void TfrmKeyBoard::CloseIfShown() {
    if (g_keyboard && g_keyboard->isVisible())
        g_keyboard->hide();
}

TfrmKeyBoard::TfrmKeyBoard(QRandomGenerator random)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmKeyBoard"));
    setWindowTitle(QStringLiteral("软键盘"));
    // Showing the keyboard leaves the opener's window active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#frmKeyBoard{background:#dfe8f3;border:1px solid #5b7fb5;}"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(3);

    QStringList digits;
    for (int i = 0; i < 10; ++i)
        digits << QString::number(i);
    const QStringList digitFaces = shuffled(digits, random);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(3);
    for (int i = 0; i < 10; ++i) {
        // The name gives the position, the face the character: btnNum3 may well show 7, and
        // KeyText("btnNum3") then returns 7.
        QToolButton* key = makeKey(this, QStringLiteral("btnNum%1").arg(i), digitFaces[i]);
        connect(key, &QToolButton::clicked, this, [this, key] { type(key); });
        row1->addWidget(key);
    }
    QToolButton* back = makeKey(this, QStringLiteral("btnBackspace"), QStringLiteral("Backspace回格"), 100);
    connect(back, &QToolButton::clicked, this, &TfrmKeyBoard::backspace);
    row1->addWidget(back);
    row1->addStretch();
    root->addLayout(row1);

    QStringList letters;
    for (char c = 'a'; c <= 'z'; ++c)
        letters << QString(QLatin1Char(c));
    const QStringList letterFaces = shuffled(letters, random);
    QHBoxLayout* rows[2] = {new QHBoxLayout, new QHBoxLayout};
    for (int i = 0; i < 26; ++i) {
        const QString name = QStringLiteral("btn") + QChar(QLatin1Char(kLetterOrder[i])).toUpper();
        QToolButton* key = makeKey(this, name, letterFaces[i]);
        key->setProperty("Tag", 2);
        letterKeys_ << key;
        connect(key, &QToolButton::clicked, this, [this, key] { type(key); });
        // Indexes 0 to 12 give row 0, 13 to 25 row 1.
        rows[i / 13]->setSpacing(3);
        rows[i / 13]->addWidget(key);
    }
    for (QHBoxLayout* r : rows) {
        r->addStretch();
        root->addLayout(r);
    }
    auto* bottom = new QHBoxLayout;
    capsLock_ = makeKey(this, QStringLiteral("btnCapsLock"), QStringLiteral("Caps Lock 大写"), 110);
    capsLock_->setProperty("Tag", 0);
    QToolButton* enter = makeKey(this, QStringLiteral("btnEnter"), QStringLiteral("Enter 回车"), 100);
    QToolButton* cancel = makeKey(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel 取消"), 100);
    connect(capsLock_, &QToolButton::clicked, this, &TfrmKeyBoard::capsLock);
    // Closes the keyboard and returns the focus to the edit; it does not submit anything.
    connect(enter, &QToolButton::clicked, this, [this] {
        if (target_)
            target_->setFocus();
        hide();
    });
    // Characters already typed stay in the edit.
    connect(cancel, &QToolButton::clicked, this, &QWidget::hide);
    bottom->addWidget(capsLock_);
    bottom->addWidget(enter);
    bottom->addWidget(cancel);
    bottom->addStretch();
    root->addLayout(bottom);
}

void TfrmKeyBoard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    TranslateForm(this, QStringLiteral("SQuillmark"));
}

// A name that matches no key gives an empty string.
QString TfrmKeyBoard::KeyText(const QString& keyName) const {
    auto* key = findChild<QToolButton*>(keyName);
    return key ? key->text() : QString();
}

bool TfrmKeyBoard::UpperCase() const {
    return capsLock_->property("Tag").toInt() == 1;
}

// Appends the key's face at the end of the value, wherever the cursor is. In a digits-only edit a
// click on q is dropped without a message, as is any click once the value has reached maxLength.
void TfrmKeyBoard::type(QToolButton* key) {
    if (!target_)
        return;
    const QString c = key->text();
    const QString value = target_->value();
    // The edit's own limits hold for clicked characters as for typed ones.
    if (value.size() >= target_->maxLength())
        return;
    if (target_->digitsOnly() && !(c.size() == 1 && c[0] >= QLatin1Char('0') && c[0] <= QLatin1Char('9')))
        return;
    target_->setValue(value + c);
}

// Removes the last character, so 123 becomes 12; an empty value is left alone.
void TfrmKeyBoard::backspace() {
    if (!target_ || target_->value().isEmpty())
        return;
    target_->setValue(target_->value().chopped(1));
}

// Changing the faces is enough, since type reads them at each click. Only case changes: a key
// showing k shows K, and no key moves.
void TfrmKeyBoard::capsLock() {
    const bool upper = !UpperCase();
    capsLock_->setProperty("Tag", upper ? 1 : 0);
    for (QToolButton* key : letterKeys_)
        key->setText(upper ? key->text().toUpper() : key->text().toLower());
}
