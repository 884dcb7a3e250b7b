#pragma once
// The texts of the prompts a test's scripted prompt service has recorded, in order.

#include "foundation/ui/PromptService.h"

#include <QStringList>

inline QStringList promptTexts(const ScriptedPromptService& prompts) {
    QStringList out;
    for (const auto& p : prompts.prompts())
        out << p.text;
    return out;
}
