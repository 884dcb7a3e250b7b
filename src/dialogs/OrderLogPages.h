#pragma once
// The order log read back: the day's file of scrambled records, shown unscrambled one
// hundred lines a page. Every page move is refused while nothing is loaded.

#include <QString>
#include <QStringList>
#include <optional>

class TOrderLogPages {
public:
    static constexpr int kLinesPerPage = 100;

    enum class Move { Next, Previous, First, Last };
    // Why a move was refused; the texts of the page moves.
    static QString RefusalText(Move move);

    // Reads the file; a missing or empty file leaves nothing loaded (pages 0). Records are
    // separated by CR LF; a record that is not scrambled text is shown as it stands.
    void Load(const QString& path);
    void Clear();
    bool Loaded() const { return !lines_.isEmpty(); }

    int PageCount() const;
    int CurrentPage() const { return current_; }
    // The unscrambled lines of the current page.
    QStringList PageLines() const;
    // Moves and answers true, or answers false and stays (nothing loaded, or already there).
    bool MoveTo(Move move);

private:
    QStringList lines_; // as stored
    int current_ = 0;
};
