// What a grid's check-mark column shows for its Boolean field: the mark of
// each row ("P" a check, "O" a cross, drawn in the symbol font), never the
// field's own "True" and "False", in either language.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"

#include <gtest/gtest.h>

namespace testsupport {

inline void ExpectCheckMarks(TqalDBGrid &grid, ClientDataSet &rows, const char *field)
{
    const QString name = QString::fromLatin1(field);
    const int column = FindGridColumn(grid, name);
    ASSERT_GE(column, 0) << field;
    ASSERT_GT(rows.RowCount(), 0) << field;
    for (int row = 0; row < rows.RowCount(); ++row) {
        ClientDataSet::ActiveRecordScope scope(rows, row);
        const bool on = rows.FieldByName(name).AsBoolean();
        EXPECT_EQ(grid.model()->index(row, column).data().toString(), on ? QStringLiteral("P") : QStringLiteral("O"))
            << field << ", row " << row;
    }
}

} // namespace testsupport
