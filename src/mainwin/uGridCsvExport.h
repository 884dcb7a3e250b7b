#pragma once
// Saves a query grid as a CSV file: the header row and every data row, only the columns
// that are shown and have a header, each field followed by ",", code page 936, CR LF.
// A field that holds a comma, a quote or a line break is quoted (money columns carry
// thousands commas), so that every column stays in its place when the file is read back.

#include <QString>
#include <functional>

class TGridModel;

class TGridCsvExport {
public:
    TGridCsvExport() = delete;

    // The file chooser: the suggested name in, the chosen path out (empty: cancelled).
    using SaveFileChooser = std::function<QString(const QString& suggestedName)>;

    // 1 saved, 0 cancelled or failed, -1 a grid that is not exported.
    static int ExportToCsv(const TGridModel& grid, const SaveFileChooser& chooseFile);
    // The suggested file name ("委托查询.csv" ...); empty for a grid that is not exported.
    static QString SuggestedName(const QString& gridName);
    // The file's bytes.
    static QByteArray CsvBytes(const TGridModel& grid);
    static QString CsvField(const QString& text);
};
