#include "PromptService.h"

#include "foundation/uTranslation.h"

#include <QApplication>
#include <QMessageBox>

namespace {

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

bool MessageBoxPromptService::show(Kind kind, const QString& text, const QString& caption, bool defaultYes) {
    QWidget* parent = QApplication::activeWindow();
    switch (kind) {
    case Kind::Warning:
        QMessageBox::warning(parent, caption, text);
        return true;
    case Kind::Error:
        QMessageBox::critical(parent, caption, text);
        return true;
    case Kind::Information:
        QMessageBox::information(parent, caption, text);
        return true;
    case Kind::Question:
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     defaultYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
    case Kind::OkCancel:
        return QMessageBox::information(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                        defaultYes ? QMessageBox::Ok : QMessageBox::Cancel) ==
               QMessageBox::Ok;
    }
    return false;
}

ScriptedPromptService::ScriptedPromptService() {
    PromptService::setInstance(this);
}

ScriptedPromptService::~ScriptedPromptService() {
    if (&PromptService::instance() == this)
        PromptService::setInstance(nullptr);
}

bool ScriptedPromptService::show(Kind kind, const QString& text, const QString& caption, bool defaultYes) {
    prompts_.append({kind, text, caption, defaultYes});
    if (kind != Kind::Question && kind != Kind::OkCancel)
        return true;
    return answers_.isEmpty() ? false : answers_.takeFirst();
}
