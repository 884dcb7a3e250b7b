/*
 * Writes a grid's visible content to a file the user chooses. ExportToCsv takes the name from
 * SuggestedName, asks the chooser for a path, has CsvBytes build the whole content in memory and
 * saves it in one go. The name table also decides which grids can be exported.
 */
#include "uGridCsvExport.h"

#include "TGridModel.h"
#include "foundation/uTranslation.h"
#include "platform/Gbk.h"

#include <QSaveFile>

QString TGridCsvExport::SuggestedName(const QString& gridName) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"AdvGridQueryEntrust", "委托查询"},    {"AdvGridQueryBusin", "成交查询"},
        {"AdvGridQueryHold", "持仓查询"},       {"AdvGridQueryHoldF", "持仓查询"},
        {"AdvGridQueryHisEntrust", "历史委托查询"}, {"AdvGridQueryHisBusin", "历史成交查询"},
        {"AdvGridQueryHisBank", "历史转账查询"},
    };
    for (const auto& [grid, name] : kNames)
        if (gridName == QLatin1String(grid))
            return TranslateText(QString::fromUtf8(name), kTransDict) + QStringLiteral(".csv");
    return {};
}

QString TGridCsvExport::CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray TGridCsvExport::CsvBytes(const TGridModel& grid) {
    QString out;
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int pos = 0; pos < grid.ColCount(); ++pos) {
            // Applied alike to each row, so headers and values stay aligned.
            if (grid.ColWidth(pos) == 0 || grid.Column(pos).Header.isEmpty())
                continue;
            out += CsvField(grid.Cell(pos, row));
            out += QLatin1Char(',');
        }
        out += QStringLiteral("\r\n");
    }
    return gbk::encode(out);
}

int TGridCsvExport::ExportToCsv(const TGridModel& grid, const SaveFileChooser& chooseFile) {
    const QString suggested = SuggestedName(grid.Name());
    // Tested before the chooser is called, so a grid that is not exported never opens a dialog.
    if (suggested.isEmpty())
        return -1;
    const QString path = chooseFile ? chooseFile(suggested) : QString();
    if (path.isEmpty())
        return 0;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const QByteArray bytes = CsvBytes(grid);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return 0;
    return 1;
}
