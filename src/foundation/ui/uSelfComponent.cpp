#include "uSelfComponent.h"

#include "foundation/RandomSource.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr int kDigitsOnlyLimit = 6;
constexpr char kDecoyAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

TPasswordEdit::TPasswordEdit(QWidget* parent) : QLineEdit(parent) {
    resize(121, 20);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setDragEnabled(false);
    setAcceptDrops(false);
    // Paste, a middle-click paste of the selection, insert() and undo change the line edit's
    // text behind Value's back, and in clear: the shown text goes back to the mask at once.
    connect(this, &QLineEdit::textChanged, this, &TPasswordEdit::keepMask);
}

void TPasswordEdit::keepMask() {
    if (text() != QString(value_.size(), u'*'))
        refresh();
}

bool TPasswordEdit::event(QEvent* event) {
    // Decoys are taken here, before a disabled edit would pass them on to its parent window
    // as real key presses.
    if (dynamic_cast<DecoyKeyEvent*>(event)) {
        if (event->type() == QEvent::KeyPress && pendingDecoys_ > 0)
            --pendingDecoys_;
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void TPasswordEdit::setValue(const QString& value) {
    value_ = value;
    cursePosition_ = static_cast<int>(value_.size());
    refresh();
}

void TPasswordEdit::setCursePosition(int position) {
    cursePosition_ = std::clamp(position, 0, static_cast<int>(value_.size()));
    refresh();
}

void TPasswordEdit::refresh() {
    QLineEdit::setText(QString(value_.size(), u'*'));
    QLineEdit::setCursorPosition(cursePosition_);
}

void TPasswordEdit::keyPressEvent(QKeyEvent* event) {
    // Every key press is swallowed: the edit's own text is only the mask.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Backspace:
        DeleteBackward();
        return;
    case Qt::Key_Left:
        setCursePosition(cursorPosition() - 1);
        return;
    case Qt::Key_Right:
        setCursePosition(cursorPosition() + 1);
        return;
    case Qt::Key_Home:
        setCursePosition(0);
        return;
    case Qt::Key_End:
        setCursePosition(static_cast<int>(value_.size()));
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore(); // the dialog's keys
        return;
    default:
        break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return; // no copy, paste or shortcuts into the password
    const QString text = event->text();
    if (text.size() != 1)
        return;
    const QChar c = text[0];
    if (c.unicode() < u'!' || c.unicode() > u'}')
        return;
    if (takeCharacter(c))
        InjectDecoyStrokes();
}

void TPasswordEdit::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

void TPasswordEdit::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void TPasswordEdit::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
}

bool TPasswordEdit::takeCharacter(QChar c) {
    if (digitsOnly_) {
        if (!c.isDigit() || value_.size() >= kDigitsOnlyLimit) {
            digitsOnly_ = false;
            return false;
        }
    }
    if (maxLength() > 0 && value_.size() >= maxLength() && !hasSelectedText())
        return false;
    int caret = cursorPosition();
    if (hasSelectedText()) {
        const int start = selectionStart();
        value_.remove(start, static_cast<int>(selectedText().size()));
        caret = start;
    }
    caret = std::clamp(caret, 0, static_cast<int>(value_.size()));
    value_.insert(caret, c);
    cursePosition_ = caret + 1;
    refresh();
    return true;
}

int TPasswordEdit::DeleteBackward() {
    int caret = std::clamp(cursorPosition(), 0, static_cast<int>(value_.size()));
    // The caret at the end is asked first: a selection that ends there (select-all leaves
    // the caret at the end) loses its last character only, as the owner dialogs expect.
    if (caret == value_.size()) {
        value_.chop(1);
        caret = static_cast<int>(value_.size());
    } else if (hasSelectedText()) {
        const int start = selectionStart();
        value_.remove(start, static_cast<int>(selectedText().size()));
        caret = start;
    } else if (caret > 0) {
        value_.remove(caret - 1, 1);
        --caret;
    }
    cursePosition_ = caret;
    refresh();
    return caret;
}

void TPasswordEdit::InjectDecoyStrokes() {
    const int count = 4 + static_cast<int>(random_source::below(9));
    pendingDecoys_ += count;
    int delay = 0;
    for (int i = 0; i < count; ++i) {
        const char c = kDecoyAlphabet[random_source::below(sizeof kDecoyAlphabet - 1)];
        const int key = c >= 'A' ? Qt::Key_A + (c - 'A') : Qt::Key_0 + (c - '0');
        QTimer::singleShot(delay, this, [this, key, c] {
            QCoreApplication::postEvent(this, new DecoyKeyEvent(QEvent::KeyPress, key, Qt::NoModifier,
                                                                QString(QChar::fromLatin1(c))));
            QCoreApplication::postEvent(this, new DecoyKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier,
                                                                QString(QChar::fromLatin1(c))));
        });
        delay += static_cast<int>(random_source::below(5));
    }
}
