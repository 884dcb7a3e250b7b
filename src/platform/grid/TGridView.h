#pragma once
// The widget that shows a TGridModel: column widths (0 hides), row and header heights,
// grid lines, the header's sort triangle, the current row, and the visible window that the
// quote logic asks about. The model stays the grid's truth: the view only follows it and
// reports selection and scrolling back.

#include <QTableView>

class TGridModel;

class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(TGridModel* model, QWidget* parent = nullptr);
    TGridModel* Grid() const { return m_grid; }

    // Re-reads widths, heights, lines and colours from the model.
    void ApplyLook();

signals:
    // The top row or the number of rows in view changed (scrolling, resizing, a new look).
    void visibleWindowChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void reportVisibleWindow();
    void followModelRow(int row);
    void columnMoved(int logical, int from, int to);
    void columnResized(int pos, int oldWidth, int width);

    TGridModel* m_grid;
    bool m_applying = false; // the view follows the model: its own changes are not the trader's
};
