/*
 * Keeps a grid's look in one ini file per account and grid, and applies it. LoadGridStyle creates
 * the file from the grid's current look when there is none, adds default sections, then sets
 * column order, fonts, colours, widths and heights, and last the overrides from the settings.
 * Common values live in one section, and each column has a section under its Name. The order of
 * these steps matters, because later ones read or override what earlier ones set.
 */
#include "uGridStyleFile.h"

#include "TGridModel.h"
#include "foundation/ui/uColorText.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

namespace {

const QString kCommon = QStringLiteral("Common");

QString colorText(const QColor& color) {
    return colortext::toText(colortext::fromQColor(color));
}

// An unreadable or invalid colour gives the fallback. The fallback is parsed without a check, so
// callers must pass a valid colour text.
QColor readColor(const IniFile& ini, const QString& key, const QString& fallback) {
    const auto value = colortext::fromText(ini.readString(kCommon, key, fallback));
    QColor color = value ? colortext::toQColor(*value) : QColor();
    if (!color.isValid())
        color = colortext::toQColor(*colortext::fromText(fallback));
    return color;
}

// A size no font can have (hand-edited files) is read as the default.
int fontSize(const IniFile& ini, const QString& key) {
    const long long size = ini.readInteger(kCommon, key, 9);
    return size >= 1 && size <= 200 ? int(size) : 9;
}

int pointSize(const QFont& font) {
    // A font sized in pixels reports a point size of -1, which is taken as 9.
    return font.pointSize() > 0 ? font.pointSize() : 9;
}

} // namespace

QString TGridStyleFile::StyleName(const QString& componentName) {
    QString stem = componentName;
    // "AdvGridQueryEntrust" becomes "QueryEntrust", so its file is style/QueryEntrust.ini.
    return stem.remove(QStringLiteral("AdvGrid"));
}

QString TGridStyleFile::StylePath(const QString& accountDir, const QString& componentName) {
    return QDir(accountDir).filePath(QStringLiteral("style/") + StyleName(componentName) + QStringLiteral(".ini"));
}

// Bold counts 1 and italic 2, so 3 is both; IntToFontStyle reads the same two bits back.
int TGridStyleFile::FontStyleToInt(const QFont& font) {
    return (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0);
}

void TGridStyleFile::IntToFontStyle(int style, QFont& font) {
    if (style < 0 || style > 3)
        style = 0; // never written by the program: taken as plain
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(false);
    font.setStrikeOut(false);
}

// The integer division adds another 10 pixels at every 17 points: size 9 gives 19, 16 gives 26 and
// 17 gives 37.
int TGridStyleFile::RowHeightForFont(int size) {
    return size + (size / 17 + 1) * 10;
}

int TGridStyleFile::HeaderHeightForFont(int size) {
    return size + (size / 20 + 1) * 12;
}

// Slightly less than the header height, so that the line falls inside the header's lower edge:
// size 9 gives 20 against 21, size 20 gives 42 against 44.
int TGridStyleFile::TopLineForFont(int size) {
    return size + (size / 20 + 1) * 11;
}

bool TGridStyleFile::WriteGridStyle(const TGridModel& grid, const QString& accountDir) {
    const QString path = StylePath(accountDir, grid.Name());
    // The style folder may not exist yet for an account, so it is made before the file is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini(path);
    if (grid.ColCount() == 0)
        return false;
    // The file holds one header font and one cell font for the whole grid, so the first column
    // stands for all. A column without a valid colour of its own is saved with the grid's font
    // colour.
    const TGridColumn& first = grid.Column(0);
    bool ok = ini.writeString(kCommon, QStringLiteral("HeaderFont"), first.HeaderFont.family());
    // The results are joined with &=, which does not stop early: after a failed write the
    // remaining keys are still tried, and false is returned.
    ok &= ini.writeInteger(kCommon, QStringLiteral("HeaderFontSize"), pointSize(first.HeaderFont));
    ok &= ini.writeString(kCommon, QStringLiteral("HeaderFontColor"),
                          colorText(first.HeaderFontColor.isValid() ? first.HeaderFontColor : grid.FontColor));
    ok &= ini.writeString(kCommon, QStringLiteral("Font"), first.Font.family());
    ok &= ini.writeInteger(kCommon, QStringLiteral("FontSize"), pointSize(first.Font));
    ok &= ini.writeString(kCommon, QStringLiteral("FontColor"),
                          colorText(first.FontColor.isValid() ? first.FontColor : grid.FontColor));
    ok &= ini.writeString(kCommon, QStringLiteral("BgColor"), colorText(grid.Color));
    ok &= ini.writeInteger(kCommon, QStringLiteral("RowHight"), grid.DefaultRowHeight);
    for (int pos = 0; pos < grid.ColCount(); ++pos) {
        const TGridColumn& c = grid.Column(pos);
        if (c.Width > 0) {
            ok &= ini.writeInteger(c.Name, QStringLiteral("Width"), c.Width);
            ok &= ini.writeInteger(c.Name, QStringLiteral("Index"), pos);
        } else if (!c.Header.isEmpty()) {
            ok &= ini.writeInteger(c.Name, QStringLiteral("Width"), 0);
        }
    }
    return ok;
}

void TGridStyleFile::AddDefaultStyleSections(const TGridModel& grid, const QString& accountDir) {
    if (grid.Name() != QLatin1String("AdvGridQueryEntrust"))
        return;
    const QString path = StylePath(accountDir, grid.Name());
    if (!QFileInfo::exists(path))
        return;
    IniFile ini(path);
    const std::pair<const char*, int> kSections[] = {{"EntrustProperty", 60}, {"WeaveType", 60}, {"ArbitCode", 120}};
    for (const auto& [name, width] : kSections) {
        const QString section = QLatin1String(name);
        // A section that is already there is left alone, so widths and positions the user chose
        // survive. The others get a starting width and the column's present position.
        if (ini.sectionExists(section))
            continue;
        ini.writeInteger(section, QStringLiteral("width"), width);
        ini.writeInteger(section, QStringLiteral("Index"), grid.ColumnByName(section));
    }
}

void TGridStyleFile::LoadGridStyle(TGridModel& grid, const QString& accountDir, const Settings& settings) {
    grid.DoubleBuffered = true;
    const QString path = StylePath(accountDir, grid.Name());
    if (!QFileInfo::exists(path))
        WriteGridStyle(grid, accountDir);
    AddDefaultStyleSections(grid, accountDir);
    // Opened after the two steps above, which may create or extend the same file.
    IniFile ini(path);
    grid.BeginUpdate();

    if (grid.Name() == QLatin1String("AdvGridQueryBusin") && !settings.CommFiled[0]) {
        const int fee = grid.ColumnByName(QStringLiteral("FareFee"));
        // An empty header marks a column as not in use: the loops below give it width 0 and leave
        // it out of the ordering. It must therefore be cleared before they run.
        if (fee >= 0)
            grid.Column(fee).Header.clear();
    }

    // Column order: the headed columns by their Index; equal Indexes keep the grid's order,
    // and a hidden column keeps its place in the count without being moved.
    struct Entry {
        QString header;
        long long index;
        int position;
    };
    std::vector<Entry> order;
    for (int pos = 0; pos < grid.ColCount(); ++pos) {
        TGridColumn& c = grid.Column(pos);
        if (c.Header.isEmpty()) {
            c.Width = 0;
            continue;
        }
        order.push_back({c.Header, ini.readInteger(c.Name, QStringLiteral("Index"), pos), pos});
    }
    // Columns A, B, C with Index 2, 0, 1 sort to B, C, A. Moving B to 0 gives B, A, C, then moving
    // C to 1 gives B, C, A.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.index < b.index; });
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Each move shifts other columns, so the current position is looked up again by header.
        // Shown columns must have distinct headers for this to find the right one.
        for (int pos = 0; pos < grid.ColCount(); ++pos) {
            if (grid.Column(pos).Header == order[k].header && grid.Column(pos).Width != 0) {
                grid.MoveColumn(pos, int(k));
                break;
            }
        }
    }

    QFont headerFont(ini.readString(kCommon, QStringLiteral("HeaderFont"), QStringLiteral("Tahoma")));
    headerFont.setPointSize(fontSize(ini, QStringLiteral("HeaderFontSize")));
    IntToFontStyle(int(ini.readInteger(kCommon, QStringLiteral("HeaderFontStyle"), 0)), headerFont);
    const QColor headerColor = readColor(ini, QStringLiteral("HeaderFontColor"), QStringLiteral("$00000000"));
    QFont cellFont(ini.readString(kCommon, QStringLiteral("Font"), QStringLiteral("Tahoma")));
    cellFont.setPointSize(fontSize(ini, QStringLiteral("FontSize")));
    IntToFontStyle(int(ini.readInteger(kCommon, QStringLiteral("FontStyle"), 0)), cellFont);
    const QColor cellColor = readColor(ini, QStringLiteral("FontColor"), QStringLiteral("$00000000"));
    const QColor background = readColor(ini, QStringLiteral("BgColor"), QStringLiteral("$00FFFFFF"));
    for (int pos = 0; pos < grid.ColCount(); ++pos) {
        TGridColumn& c = grid.Column(pos);
        if (c.Header.isEmpty()) {
            c.Width = 0;
            continue;
        }
        // A column without a stored width is hidden, and a negative width counts as 0. This comes
        // after the ordering, which looked at the widths the grid had before.
        c.Width = int(std::max<long long>(0, ini.readInteger(c.Name, QStringLiteral("Width"), 0)));
        c.Color = background;
        c.HeaderFont = headerFont;
        c.HeaderFontColor = headerColor;
        c.Font = cellFont;
        c.FontColor = cellColor;
    }

    // Price grids keep the last shown position in Tag and the first in Hint, both -1 when no
    // column is shown. They are taken after the moves and widths, since either would change them.
    if (grid.Name().contains(QLatin1String("Price"))) {
        int firstShown = -1, lastShown = -1;
        for (int pos = 0; pos < grid.ColCount(); ++pos) {
            if (grid.ColWidth(pos) > 0) {
                lastShown = pos;
                if (firstShown < 0)
                    firstShown = pos;
            }
        }
        grid.Tag = lastShown;
        grid.Hint = QString::number(firstShown);
    }

    grid.Flat = true;
    // The grid's present colour is the default, so a file without this key leaves the header
    // background as it is.
    const long long fixedColor = ini.readInteger(kCommon, QStringLiteral("HeaderBackGround"),
                                                 colortext::fromQColor(grid.FixedColor));
    const QColor fixed = colortext::toQColor(colortext::TColor(fixedColor));
    if (fixed.isValid())
        grid.FixedColor = fixed;
    grid.Color = background;

    const int cellSize = grid.ColCount() > 0 ? pointSize(grid.Column(0).Font) : 9;
    const int headerSize = grid.ColCount() > 0 ? pointSize(grid.Column(0).HeaderFont) : 9;
    // Both heights are worked out from the fonts just loaded; the RowHight value in the file is
    // not read here.
    grid.DefaultRowHeight = RowHeightForFont(cellSize);
    grid.HeaderRowHeight = HeaderHeightForFont(headerSize);

    // A narrower test than the one above: the name must contain "AdvGridPrice_", not just "Price".
    const bool priceGrid = grid.Name().contains(QLatin1String("AdvGridPrice_"));
    if (priceGrid) {
        if (settings.TopLine)
            settings.TopLine->move(settings.TopLine->x(), TopLineForFont(headerSize));
        grid.ShowGridLines = settings.UseQuotationNet;
        grid.GridLineColor = QColor(0x80, 0, 0);
        grid.HeaderLineColor = QColor(0x80, 0x80, 0x80);
        if (settings.TopLine)
            settings.TopLine->resize(settings.UseQuotationNet ? 0 : 1600, std::max(1, settings.TopLine->height()));
    }

    // These columns are hidden after the file's widths were applied, so the English setting wins
    // over a stored width. Only the grid in memory changes here, not the file.
    if (settings.English) {
        QStringList hidden;
        if (grid.Name() == QLatin1String("AdvGridEntrust") || grid.Name() == QLatin1String("AdvGridQueryEntrust"))
            hidden << QStringLiteral("WeaveType");
        if (grid.Name() == QLatin1String("AdvGridQueryHold") || grid.Name() == QLatin1String("AdvGridQueryHoldF"))
            hidden << QStringLiteral("ExchType") << QStringLiteral("FutuAccount") << QStringLiteral("ProfitPoint");
        for (const QString& name : hidden)
            if (const int pos = grid.ColumnByName(name); pos >= 0)
                grid.Column(pos).Width = 0;
    }
    // The column fields were set directly, so the layout change is announced once, when all of
    // them are final.
    grid.NotifyLayoutChanged();
    grid.EndUpdate();
}
