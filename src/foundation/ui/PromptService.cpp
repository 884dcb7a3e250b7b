/*
 * Turns the typed prompt calls into one virtual show(), translating text and caption on the way,
 * so an implementation receives them ready to display. The service in use is the installed one, or
 * a static message-box fallback when none is. The message-box service blocks until the user
 * answers, while the scripted one records the prompt and answers from its queue. Answers therefore
 * have to be queued before the code that asks is run.
 */
#include "PromptService.h"

#include "foundation/uTranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

// A static inside a function is set up on first use, so the pointer can be used whatever order the
// program's other statics are initialised in.
PromptService*& installed() {
    static PromptService* service = nullptr;
    return service;
}

} // namespace

void PromptService::warning(const QString& text, const QString& caption) {
    show(Kind::Warning, TranslateText(text, kTransMsg), TranslateText(caption, kTransMsg), true);
}

void PromptService::error(const QString& text, const QString& caption) {
    show(Kind::Error, TranslateText(text, kTransMsg), TranslateText(caption, kTransMsg), true);
}

void PromptService::information(const QString& text, const QString& caption) {
    show(Kind::Information, TranslateText(text, kTransMsg), TranslateText(caption, kTransMsg), true);
}

bool PromptService::question(const QString& text, const QString& caption, bool defaultYes) {
    return show(Kind::Question, TranslateText(text, kTransMsg), TranslateText(caption, kTransMsg),
                defaultYes);
}

bool PromptService::okCancel(const QString& text, const QString& caption, bool defaultOk) {
    return show(Kind::OkCancel, TranslateText(text, kTransMsg), TranslateText(caption, kTransMsg), defaultOk);
}

PromptService& PromptService::instance() {
    static MessageBoxPromptService fallback;
    PromptService* service = installed();
    return service ? *service : fallback;
}

void PromptService::setInstance(PromptService* service) {
    installed() = service;
}

namespace {

// The box's own button texts are the toolkit's English ones; the interface speaks Chinese
// unless a translation library is in use, and then the toolkit's texts are the translation.
void nameButtons(QMessageBox& box) {
    if (IsTranslationActive())
        return;
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } names[] = {{QMessageBox::Yes, "是"},
                 {QMessageBox::No, "否"},
                 {QMessageBox::Ok, "确定"},
                 {QMessageBox::Cancel, "取消"}};
    // button() gives null for a button this box does not have, so one table serves every
    // combination of buttons.
    for (const auto& n : names)
        if (QAbstractButton* b = box.button(n.button))
            b->setText(QString::fromUtf8(n.text));
}

QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    nameButtons(box);
    box.exec();
    // Closing a Yes/No box with Escape counts as No, and an OK/Cancel box as Cancel, because
    // QMessageBox takes those as its escape buttons.
    return box.standardButton(box.clickedButton());
}

} // namespace

bool MessageBoxPromptService::show(Kind kind, const QString& text, const QString& caption, bool defaultYes) {
    switch (kind) {
    case Kind::Warning:
        ask(QMessageBox::Warning, caption, text, QMessageBox::Ok, QMessageBox::Ok);
        return true;
    case Kind::Error:
        ask(QMessageBox::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok);
        return true;
    case Kind::Information:
        ask(QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
        return true;
    case Kind::Question:
        // defaultYes only chooses which button Enter presses; the result comes from the button
        // that ended the box.
        return ask(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                   defaultYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
    case Kind::OkCancel:
        return ask(QMessageBox::Information, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                   defaultYes ? QMessageBox::Ok : QMessageBox::Cancel) == QMessageBox::Ok;
    }
    return false;
}

ScriptedPromptService::ScriptedPromptService() {
    PromptService::setInstance(this);
}

ScriptedPromptService::~ScriptedPromptService() {
    // Leaves a service installed later alone. Otherwise the message-box default comes back, not an
    // earlier scripted service.
    if (&PromptService::instance() == this)
        PromptService::setInstance(nullptr);
}

bool ScriptedPromptService::show(Kind kind, const QString& text, const QString& caption, bool defaultYes) {
    // Recorded before the answer is chosen, and with the translated text, since the callers
    // translate before show().
    prompts_.append({kind, text, caption, defaultYes});
    // Notices use up no answer: after answer(true), a warning followed by two questions gives true
    // for the first question and false for the second.
    if (kind != Kind::Question && kind != Kind::OkCancel)
        return true;
    return answers_.isEmpty() ? false : answers_.takeFirst();
}
