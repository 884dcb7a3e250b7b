/*
 * Keeps the grid's columns, data rows and pending changes, and turns them into Qt model signals.
 * Callers use a column position, which m_order maps to the logical index under which cells and
 * check boxes are stored. Changes to the set or order of rows and columns go through
 * structureChanged and end in a model reset. Text and check changes go through NoteRowChanged,
 * which widens one dirty range that FlushChanges sends. An open update holds both back until the
 * outermost EndUpdate, where a reset replaces the dirty range.
 */
#include "TGridModel.h"

#include <QMetaObject>
#include <algorithm>
#include <charconv>

namespace {

// A cell read as a number for sorting: digits, sign, point and thousands commas only.
bool sortNumber(const QString& text, double& value) {
    // "1,234.50" reads as 1234.5 and "5%" as 5. The whole text must parse, so "12abc" and an empty
    // cell count as text.
    QByteArray bytes = text.trimmed().toLatin1();
    bytes.replace(",", "");
    if (bytes.endsWith('%'))
        bytes.chop(1);
    if (bytes.isEmpty())
        return false;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

TGridModel::TGridModel(const QString& name, QObject* parent) : QAbstractTableModel(parent), m_name(name) {
    setObjectName(name);
    // One data row exists from the start, so m_row = 1 is valid before any columns are set.
    m_rows.push_back(makeRow(1));
}

void TGridModel::SetColumns(const std::vector<TGridColumn>& columns) {
    m_columns = columns;
    m_order.resize(m_columns.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = int(i);
    // The rows are rebuilt after m_columns is assigned because makeRow sizes the cells from it.
    // Old texts and check boxes are dropped.
    m_rows.clear();
    m_rows.push_back(makeRow(1));
    m_row = 1;
    structureChanged();
    emit layoutLooksChanged();
}

TGridColumn& TGridModel::Column(int pos) {
    // Both lookups use at(), so a position out of range throws std::out_of_range; check a position
    // from ColumnByName for -1 first.
    return m_columns.at(std::size_t(m_order.at(std::size_t(pos))));
}

const TGridColumn& TGridModel::Column(int pos) const {
    return m_columns.at(std::size_t(m_order.at(std::size_t(pos))));
}

int TGridModel::ColumnByName(const QString& name) const {
    // The search runs in the order on screen, so the result is the present position and goes stale
    // after MoveColumn.
    for (std::size_t p = 0; p < m_order.size(); ++p)
        if (m_columns[std::size_t(m_order[p])].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(p);
    return -1;
}

int TGridModel::ColumnByTag(int tag) const {
    for (std::size_t p = 0; p < m_order.size(); ++p)
        if (m_columns[std::size_t(m_order[p])].Tag == tag)
            return int(p);
    return -1;
}

void TGridModel::SetColWidth(int pos, int width) {
    if (pos < 0 || pos >= ColCount())
        return;
    Column(pos).Width = std::max(0, width);
    NotifyLayoutChanged();
}

void TGridModel::MoveColumn(int from, int to) {
    const int n = ColCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Only m_order changes. Moving 0 to 2 in 0,1,2,3 leaves 1,2,3 after the erase and 1,2,0,3
    // after the insert, so the column ends exactly at `to`.
    const int logical = m_order[std::size_t(from)];
    m_order.erase(m_order.begin() + from);
    m_order.insert(m_order.begin() + to, logical);
    structureChanged();
    NotifyLayoutChanged();
}

TGridModel::RowData TGridModel::makeRow(int realRow) const {
    RowData r;
    r.Cells.resize(m_columns.size());
    r.RealRow = realRow;
    return r;
}

// The view re-reads a grid whose rows or columns changed at once, or at the end of the update.
void TGridModel::structureChanged() {
    // Outside an update a one-step update is opened and closed, so that EndUpdate stays the only
    // place that emits the reset.
    m_resetPending = true;
    if (!Updating()) {
        ++m_updateDepth;
        EndUpdate();
    }
}

void TGridModel::renumberRealRows() {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].RealRow = int(i) + 1;
}

void TGridModel::SetRowCount(int count) {
    // The count includes the header: 5 means four data rows, and anything below 2 still leaves
    // one.
    count = std::max(2, count);
    const std::size_t data = std::size_t(count - 1);
    while (m_rows.size() > data)
        m_rows.pop_back();
    while (m_rows.size() < data)
        m_rows.push_back(makeRow(int(m_rows.size()) + 1));
    // The current row falls back to the last data row when its own is gone; currentRowChanged is
    // not emitted here.
    if (m_row >= count)
        m_row = count - 1;
    structureChanged();
}

void TGridModel::AddRow() {
    SetRowCount(RowCount() + 1);
}

void TGridModel::InsertRows(int row, int count) {
    // A row equal to RowCount() is accepted and appends after the last data row.
    if (count <= 0 || row < 1 || row > RowCount())
        return;
    // The 0 is a placeholder, since renumberRealRows gives every row its position afterwards. That
    // also forgets the order before the last sort.
    for (int i = 0; i < count; ++i)
        m_rows.insert(m_rows.begin() + (row - 1), makeRow(0));
    renumberRealRows();
    structureChanged();
}

void TGridModel::RemoveRows(int row, int count) {
    if (row < 1 || row >= RowCount() || count <= 0)
        return;
    // With RowCount() 6, removing 5 rows from row 4 is cut to 2, rows 4 and 5.
    count = std::min(count, RowCount() - row);
    m_rows.erase(m_rows.begin() + (row - 1), m_rows.begin() + (row - 1 + count));
    if (m_rows.empty())
        m_rows.push_back(makeRow(1));
    renumberRealRows();
    if (m_row >= RowCount())
        m_row = RowCount() - 1;
    structureChanged();
}

void TGridModel::ClearRows() {
    m_rows.clear();
    m_rows.push_back(makeRow(1));
    m_row = 1;
    structureChanged();
}

void TGridModel::ClearRowTexts(int row) {
    if (row < 1 || row >= RowCount())
        return;
    auto& r = m_rows[std::size_t(row - 1)];
    for (auto& c : r.Cells)
        c.clear();
    // The check boxes go too, not just their state; HasCheckBox then answers false for the whole
    // row.
    r.Checks.clear();
    NoteRowChanged(row);
}

void TGridModel::ClearColumn(int pos) {
    if (pos < 0 || pos >= ColCount())
        return;
    // Check boxes and the header text of the column stay.
    const auto logical = std::size_t(LogicalColumn(pos));
    for (auto& r : m_rows)
        r.Cells[logical].clear();
    for (int row = 1; row < RowCount(); ++row)
        NoteRowChanged(row);
}

bool TGridModel::validCell(int pos, int row) const {
    return pos >= 0 && pos < ColCount() && row >= 0 && row < RowCount();
}

QString TGridModel::Cell(int pos, int row) const {
    if (!validCell(pos, row))
        return {};
    // Row 0 lives in the column's Header even when FixedRows is 0 and it is drawn as a cell row.
    if (row == 0)
        return Column(pos).Header;
    const int logical = LogicalColumn(pos);
    // The source is asked first; when it answers false the stored text is used. SortByColumn
    // compares the stored texts and does not ask the source.
    if (CellTextSource) {
        QString text;
        if (CellTextSource(row, logical, text))
            return text;
    }
    return m_rows[std::size_t(row - 1)].Cells[std::size_t(logical)];
}

void TGridModel::SetCell(int pos, int row, const QString& text) {
    if (!validCell(pos, row))
        return;
    if (row == 0) {
        if (Column(pos).Header == text)
            return;
        Column(pos).Header = text;
        // A separate header is no model row, so its change goes out as a layout signal; a header
        // drawn as a cell row is repainted like other rows.
        if (FixedRows > 0)
            NotifyLayoutChanged();
        else
            NoteRowChanged(0);
        return;
    }
    QString& cell = m_rows[std::size_t(row - 1)].Cells[std::size_t(LogicalColumn(pos))];
    // An equal text stops here, so rewriting unchanged values causes no repaint.
    if (cell == text)
        return;
    cell = text;
    NoteRowChanged(row);
}

QString TGridModel::CellByName(const QString& name, int row) const {
    // An unknown name gives position -1, which validCell rejects: reading returns an empty text
    // and writing does nothing.
    return Cell(ColumnByName(name), row);
}

void TGridModel::SetCellByName(const QString& name, int row, const QString& text) {
    SetCell(ColumnByName(name), row, text);
}

void TGridModel::AddCheckBox(int pos, int row, bool checked) {
    if (!validCell(pos, row) || row == 0)
        return;
    auto& checks = m_rows[std::size_t(row - 1)].Checks;
    // Checks stays empty until a row gets its first box. The resize fills new entries with -1, no
    // box, and keeps those already set.
    checks.resize(m_columns.size(), -1);
    checks[std::size_t(LogicalColumn(pos))] = checked ? 1 : 0;
    NoteRowChanged(row);
}

bool TGridModel::HasCheckBox(int pos, int row) const {
    if (!validCell(pos, row) || row == 0)
        return false;
    const auto& checks = m_rows[std::size_t(row - 1)].Checks;
    const auto logical = std::size_t(LogicalColumn(pos));
    // The size test covers rows whose Checks was never filled.
    return logical < checks.size() && checks[logical] >= 0;
}

bool TGridModel::CheckState(int pos, int row) const {
    return HasCheckBox(pos, row) && m_rows[std::size_t(row - 1)].Checks[std::size_t(LogicalColumn(pos))] == 1;
}

void TGridModel::SetCheckState(int pos, int row, bool checked) {
    // Changes an existing box only; it never creates one.
    if (HasCheckBox(pos, row))
        AddCheckBox(pos, row, checked);
}

void TGridModel::SortByColumn(int pos, bool ascending) {
    if (pos < 0 || pos >= ColCount() || m_rows.size() < 2)
        return;
    const int currentReal = RealRow(m_row);
    const auto logical = std::size_t(LogicalColumn(pos));
    // Each row records its position just before this sort, which RealRow and DisplayRow report
    // afterwards.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].RealRow = int(i) + 1;
    // The sort is stable and descending order swaps the test instead of reversing the result, so
    // equal cells keep their earlier order both ways.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const RowData& a, const RowData& b) {
        const QString& x = a.Cells[logical];
        const QString& y = b.Cells[logical];
        double nx = 0, ny = 0;
        int c;
        if (sortNumber(x, nx) && sortNumber(y, ny))
            c = nx < ny ? -1 : (ny < nx ? 1 : 0);
        else
            c = QString::localeAwareCompare(x, y);
        return ascending ? c < 0 : c > 0;
    });
    if (currentReal > 0)
        m_row = DisplayRow(currentReal);
    structureChanged();
}

int TGridModel::RealRow(int row) const {
    if (row < 1 || row >= RowCount())
        return -1;
    return m_rows[std::size_t(row - 1)].RealRow;
}

int TGridModel::DisplayRow(int realRow) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].RealRow == realRow)
            return int(i) + 1;
    return -1;
}

void TGridModel::SetRow(int row) {
    // Row 0 can't become current, and choosing the current row again emits nothing.
    if (row < 1 || row >= RowCount() || row == m_row)
        return;
    m_row = row;
    emit currentRowChanged(row);
}

void TGridModel::SetVisibleWindow(int topRow, int visibleRows) {
    m_topRow = std::max(1, topRow);
    m_visibleRows = std::max(0, visibleRows);
}

TCellColors TGridModel::CellColors(int row, int pos) {
    TCellColors colors;
    // Later steps override earlier ones: grid colours, column colours, active row background, then
    // the handler. Without a header row, row 0 takes the cell colours.
    if (row == 0 && FixedRows > 0) {
        colors.Brush = FixedColor;
        colors.FontColor = Column(pos).HeaderFontColor.isValid() ? Column(pos).HeaderFontColor : FontColor;
        colors.Font = Column(pos).HeaderFont;
    } else {
        const TGridColumn& c = Column(pos);
        colors.Brush = c.Color.isValid() ? c.Color : Color;
        colors.FontColor = c.FontColor.isValid() ? c.FontColor : FontColor;
        colors.Font = c.Font;
        if (ActiveRowShow && row == m_row)
            colors.Brush = ActiveRowColor;
    }
    if (OnGetCellColor)
        OnGetCellColor(*this, row, pos, colors);
    return colors;
}

void TGridModel::BeginUpdate() {
    ++m_updateDepth;
}

void TGridModel::EndUpdate() {
    // Inner calls of nested updates stop here; only the outermost one sends anything.
    if (m_updateDepth > 0 && --m_updateDepth > 0)
        return;
    if (m_resetPending) {
        // The flag is cleared before the signals, so a structure change made by a slot during the
        // reset is not lost.
        m_resetPending = false;
        // The reset makes the view read everything again. A flush still queued finds no dirty
        // range and does nothing.
        m_dirtyFirst = m_dirtyLast = -1;
        beginResetModel();
        endResetModel();
        return;
    }
    FlushChanges();
}

void TGridModel::RepaintRow(int row) {
    NoteRowChanged(row);
}

void TGridModel::Repaint() {
    if (RowCount() > 1) {
        // Marking the first and last data rows is enough, since the dirty range covers all rows
        // between them.
        NoteRowChanged(1);
        NoteRowChanged(RowCount() - 1);
    }
}

void TGridModel::NoteRowChanged(int row) {
    // Only rows the view shows as rows: a grid without a header row shows row 0 (the depth
    // frame's fifth ask), a grid with one shows its header apart.
    if (row < qtRowOffset() || row >= RowCount())
        return;
    // One span is kept, not a list: marking rows 3 and 9 repaints 3 to 9.
    if (m_dirtyFirst < 0 || row < m_dirtyFirst)
        m_dirtyFirst = row;
    if (row > m_dirtyLast)
        m_dirtyLast = row;
    // Within an update nothing is queued, because EndUpdate flushes. Otherwise the first mark
    // queues one call and later marks only widen the span.
    if (!m_flushQueued && !Updating()) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, [this] { FlushChanges(); }, Qt::QueuedConnection);
    }
}

void TGridModel::FlushChanges() {
    // Cleared even when nothing is sent, so that a later mark can queue again. During an update
    // the range is kept for EndUpdate.
    m_flushQueued = false;
    if (Updating() || m_dirtyFirst < 0)
        return;
    const int offset = qtRowOffset();
    // Grid rows become view rows: with a header row, 2 to 4 are sent as 1 to 3.
    const int first = std::min(m_dirtyFirst, RowCount() - 1) - offset;
    const int last = std::min(m_dirtyLast, RowCount() - 1) - offset;
    // Emptied before the signal, so rows marked by a slot start a new range.
    m_dirtyFirst = m_dirtyLast = -1;
    if (first < 0 || last < first || ColCount() == 0)
        return;
    emit dataChanged(index(first, 0), index(last, ColCount() - 1));
}

void TGridModel::NotifyLayoutChanged() {
    emit layoutLooksChanged();
}

int TGridModel::rowCount(const QModelIndex& parent) const {
    // Five data rows count as 5 with a separate header and as 6 when row 0 is a cell row. A valid
    // parent gives 0, as cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size()) + 1 - qtRowOffset();
}

int TGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColCount();
}

QVariant TGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row() + qtRowOffset();
    const int pos = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return Cell(pos, row);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Column(pos).Alignment);
    case Qt::CheckStateRole:
        if (HasCheckBox(pos, row))
            return CheckState(pos, row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // The cast is needed because CellColors hands the handler a non-const grid.
        return const_cast<TGridModel*>(this)->CellColors(row, pos).Brush;
    case Qt::ForegroundRole:
        return const_cast<TGridModel*>(this)->CellColors(row, pos).FontColor;
    case Qt::FontRole:
        return Column(pos).Font;
    default:
        return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Without a separate header row there is no header data; row 0 reaches the view through data()
    // instead.
    if (FixedRows == 0 || orientation != Qt::Horizontal || section < 0 || section >= ColCount())
        return {};
    if (role == Qt::DisplayRole)
        return Column(section).Header;
    if (role == Qt::FontRole)
        return Column(section).HeaderFont;
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && HasCheckBox(index.column(), index.row() + qtRowOffset()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = index.row() + qtRowOffset();
    // The view can edit check boxes only; texts are changed through SetCell.
    if (role != Qt::CheckStateRole || !index.isValid() || !HasCheckBox(index.column(), row))
        return false;
    // A partially checked value counts as unchecked. The repaint comes through NoteRowChanged, so
    // dataChanged follows later rather than from here.
    SetCheckState(index.column(), row, value.toInt() == Qt::Checked);
    return true;
}
