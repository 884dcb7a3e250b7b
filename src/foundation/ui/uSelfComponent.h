#pragma once
// The password edit: the typed password lives only in Value; the edit shows one "*" per
// character. After each taken character a few decoy key presses are posted to the edit
// itself, never to the desktop; they are marked as decoys, so none of them reaches Value
// and no real key is taken for one.

#include <QKeyEvent>
#include <QLineEdit>

class TPasswordEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Value READ value WRITE setValue)
    Q_PROPERTY(int CursePosition READ cursePosition WRITE setCursePosition)
public:
    explicit TPasswordEdit(QWidget* parent = nullptr);

    const QString& value() const { return value_; }
    void setValue(const QString& value);
    int cursePosition() const { return cursePosition_; }
    void setCursePosition(int position);

    // Fund passwords: only digits, at most six; any other key turns the switch off.
    bool digitsOnly() const { return digitsOnly_; }
    void setDigitsOnly(bool on) { digitsOnly_ = on; }

    int pendingDecoys() const { return pendingDecoys_; }

    // Backspace: answers the new caret position.
    int DeleteBackward();
    void InjectDecoyStrokes();

    // A key event made by InjectDecoyStrokes.
    class DecoyKeyEvent : public QKeyEvent {
    public:
        using QKeyEvent::QKeyEvent;
    };

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override; // SuppressContextPopup
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool takeCharacter(QChar c);
    void refresh();
    void keepMask();

    QString value_;
    int cursePosition_ = 0;
    bool digitsOnly_ = false;
    int pendingDecoys_ = 0;
};
