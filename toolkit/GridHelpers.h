// Helpers the client's screens use on their grids: finding a column by field
// name, showing Boolean columns as check marks and crosses, and giving every
// grid and panel of a form the program's colours.
#pragma once

#include <QString>

class GridEngine;
class QWidget;

// The index of the last column whose field name equals the list's first
// entry ("|"-separated), ignoring case; -1 when no column matches, so that
// "no match" is not mistaken for the first column.
int FindGridColumn(const GridEngine &grid, const QString &fieldList);

// Every column bound to a listed field shows its Boolean field as "P" and
// "O" in red bold "Wingdings 2", a check mark and a cross; other field
// types keep their texts but take the font.
void SetCheckColumns(GridEngine &grid, const QString &fieldList);

// Every Qal grid of the form takes the grid colours of the program, its
// columns alternating by position; every Vel panel takes its gradient.
void ColorFormGrids(QWidget *form);
