/*
 * Shows the updater's prompts as Qt message boxes unless another UpdaterPrompt has been set. Tr
 * and TrWord return their text unchanged.
 */
#include "UpdaterSeams.h"

#include <QMessageBox>

namespace updrift {

QString Tr(const QString& text) {
    return text;
}
QString TrWord(const QString& text) {
    return text;
}

namespace {
class MessageBoxPrompt : public UpdaterPrompt {
protected:
    bool show(Kind kind, const QString& text, const QString& caption) override {
        const QString t = Tr(text);
        const QString c = Tr(caption);
        switch (kind) {
        case Kind::Warning:
            QMessageBox::warning(nullptr, c, t);
            return true;
        case Kind::Error:
            QMessageBox::critical(nullptr, c, t);
            return true;
        case Kind::Information:
            QMessageBox::information(nullptr, c, t);
            return true;
        case Kind::Question:
            // Closing the box without an answer counts as No.
            return QMessageBox::question(nullptr, c, t) == QMessageBox::Yes;
        }
        return false;
    }
};

MessageBoxPrompt defaultPrompt;
UpdaterPrompt* current = nullptr;
} // namespace

UpdaterPrompt& UpdaterPrompt::instance() {
    return current ? *current : defaultPrompt;
}
// The prompt is not owned: the caller keeps it alive while it is set. Passing null brings back the
// message boxes.
void UpdaterPrompt::setInstance(UpdaterPrompt* prompt) {
    current = prompt;
}

} // namespace updrift
