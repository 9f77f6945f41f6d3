// How a grid's columns are stored: the entry "Columns" that a form keeps its
// grid's columns under, and TColumnsWrapper, which carries them to a file or
// a stream and back. Every column is written as its stored properties, each
// by name with its value, under the property names of its grid's kind. A
// reader takes every column first and only then puts them in place of the
// grid's, so a damaged or foreign stream gives a reason and changes nothing.
#pragma once

#include <QString>

class GridEngine;
class QDataStream;
class QIODevice;

// Writes the grid's columns as the entry "Columns".
void WriteColumnsEntry(QDataStream &out, const GridEngine &grid);
// Reads an entry "Columns" into the grid in place of its columns; false, with
// the reason in `error` and the grid's columns as they were, when the entry
// cannot be read.
bool ReadColumnsEntry(QDataStream &in, GridEngine &grid, QString *error);

// A carrier of one property, the grid's columns, written as a component
// stream: the carrier's class name, the entry "Columns", an end mark.
class TColumnsWrapper
{
public:
    explicit TColumnsWrapper(GridEngine &grid) : m_grid(grid) {}

    bool SaveToStream(QIODevice &device, QString *error) const;
    bool LoadFromStream(QIODevice &device, QString *error);
    // The file is replaced only once it is written whole.
    bool SaveToFile(const QString &fileName, QString *error) const;
    bool LoadFromFile(const QString &fileName, QString *error);

private:
    GridEngine &m_grid;
};
