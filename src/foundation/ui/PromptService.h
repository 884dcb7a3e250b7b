#pragma once
// Every message box and modal question of the program goes through one prompt service, so
// that tests answer them from a script. Texts and captions are translated (message kind)
// before they are shown.

#include <QList>
#include <QString>

class PromptService {
public:
    enum class Kind { Warning, Error, Information, Question, OkCancel };

    virtual ~PromptService() = default;

    void warning(const QString& text, const QString& caption);
    void error(const QString& text, const QString& caption);
    void information(const QString& text, const QString& caption);
    // Yes/No; true for Yes.
    bool question(const QString& text, const QString& caption, bool defaultYes = true);
    // An information box with OK and Cancel, for a text that names those buttons; true for OK.
    bool okCancel(const QString& text, const QString& caption, bool defaultOk = true);

    // The program's service; a QMessageBox one unless tests installed another.
    static PromptService& instance();
    // Installs service (not owned) as the program's; nullptr restores the default.
    static void setInstance(PromptService* service);

protected:
    // Shows the translated text; the answer matters only for Question and OkCancel, where
    // defaultYes picks the default button (Yes or OK).
    virtual bool show(Kind kind, const QString& text, const QString& caption, bool defaultYes) = 0;
};

class MessageBoxPromptService : public PromptService {
protected:
    bool show(Kind kind, const QString& text, const QString& caption, bool defaultYes) override;
};

// Answers questions, Yes/No and OK/Cancel alike, from one queue (No or Cancel when it runs
// dry) and records every prompt.
class ScriptedPromptService : public PromptService {
public:
    struct Prompt {
        Kind kind;
        QString text;
        QString caption;
        bool defaultYes = true; // the default button of a question: Yes (OK) or No (Cancel)
    };

    ScriptedPromptService();           // installs itself as the program's service
    ~ScriptedPromptService() override; // and uninstalls
    void answer(bool yes) { answers_.append(yes); }
    const QList<Prompt>& prompts() const { return prompts_; }

protected:
    bool show(Kind kind, const QString& text, const QString& caption, bool defaultYes) override;

private:
    QList<bool> answers_;
    QList<Prompt> prompts_;
};
