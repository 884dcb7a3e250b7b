#pragma once
// The updater's two seams to the shared foundation: the translation of every text it shows
// and the prompt service through which every message box and question goes.

#include <QString>

namespace updrift {

// A message text through the translation lookup.
QString Tr(const QString& text);
// A dictionary word through the translation lookup.
QString TrWord(const QString& text);

class UpdaterPrompt {
public:
    enum class Kind { Warning, Error, Information, Question };
    virtual ~UpdaterPrompt() = default;

    void warning(const QString& text, const QString& caption) { show(Kind::Warning, text, caption); }
    void error(const QString& text, const QString& caption) { show(Kind::Error, text, caption); }
    void information(const QString& text, const QString& caption) { show(Kind::Information, text, caption); }
    // Yes/No (or OK/Cancel); true for Yes.
    bool question(const QString& text, const QString& caption) { return show(Kind::Question, text, caption); }

    static UpdaterPrompt& instance();
    static void setInstance(UpdaterPrompt* prompt);

protected:
    virtual bool show(Kind kind, const QString& text, const QString& caption) = 0;
};

} // namespace updrift
