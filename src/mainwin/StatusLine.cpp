/*
 * Writes reports to two labels, or to an error box when the report is an error and the preference
 * asks for it. ShowHintMsg sets hintTicks_ back to 0 and HintTick counts the same field up until
 * it clears the label. The return line has no such count and keeps its text until a later report
 * replaces it.
 */
#include "StatusLine.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"

#include <QLabel>

namespace {

void setTextColour(QLabel* label, const char* colour) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
}

} // namespace

TStatusLine::TStatusLine(QLabel* returnMsg, QLabel* entrustHint, LogWriter writeLog, ErrorBoxSwitch showErrorMsg)
    : returnMsg_(returnMsg), entrustHint_(entrustHint), writeLog_(std::move(writeLog)),
      showErrorMsg_(std::move(showErrorMsg)) {}

void TStatusLine::ShowReturnMsg(int kind, const QString& text) {
    QString shown = text;
    // The bus client reports an unforwarded request from its own threads before any
    // translation could run; every other text comes translated.
    if (shown == QStringLiteral("请求不能成功转发！"))
        shown = TranslateText(shown, kTransMsg);
    if (kind == 0) {
        // A blank error gets no box but goes on to the label, which it empties. A boxed one
        // returns early, so the line keeps its former text.
        if (!shown.trimmed().isEmpty() && showErrorMsg_ && showErrorMsg_()) {
            PromptService::instance().error(shown, QStringLiteral("错误信息"));
            return;
        }
        setTextColour(returnMsg_, "red");
    } else if (kind == 1) {
        setTextColour(returnMsg_, "black");
    }
    returnMsg_->setText(shown);
    returnMsg_->setToolTip(shown);
}

void TStatusLine::ShowHintMsg(int kind, const QString& text) {
    if (text.trimmed().isEmpty())
        return;
    if (kind == -1 && showErrorMsg_ && showErrorMsg_()) {
        PromptService::instance().error(text, QStringLiteral("错误提示:"));
    } else {
        if (kind == -1)
            setTextColour(entrustHint_, "red");
        else if (kind == 0)
            setTextColour(entrustHint_, "green");
        entrustHint_->setText(text);
    }
    // Read from the label, not from text: after a box the tip still matches the older hint on the
    // line.
    entrustHint_->setToolTip(entrustHint_->text());
    hintTicks_ = 0;
    if (writeLog_)
        writeLog_(1, text);
}

bool TStatusLine::HintTick() {
    if (++hintTicks_ < kHintClearTicks)
        return false;
    hintTicks_ = 0;
    entrustHint_->clear();
    entrustHint_->setToolTip(QString());
    return true;
}
