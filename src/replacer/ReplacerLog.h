#pragma once
// Replacer's log: "Replacer.log" in the program folder, one line per step with its time,
// appended and in code page 936 as the client's logs are.

#include <QString>

namespace replacer {

class ReplacerLog {
public:
    explicit ReplacerLog(const QString& programFolder);
    // Appends the line; a log that cannot be written never stops the install.
    void Write(const QString& line);
    QString path() const { return path_; }

private:
    QString path_;
};

} // namespace replacer
