#pragma once
// The column headers of the main window's grids through the translation's key table, keyed
// as the form's own column headers are ("SQuillmark.frmMain.<grid>.Columns[i].Header", i the
// column's place in the grid's definition). Without a translation nothing changes.

class TGridModel;

void TranslateGridHeaders(TGridModel& grid);
