// The analysis screens' decisions without a window: the SQL texts of an
// analysis, of its result rows with the catalogue's names read with them
// (so that painting a row never asks the server), and of a test's items as
// Test Copy takes them; the result the culture-sensitivity grid shows; the
// print's has-normal flag; and the lines of three antibiotics that the
// culture-sensitivity print lays out.
#pragma once

#include "domain/diagnostics/AnalysisChecks.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace AnalysisRules {

// Text 1: the analysis of that number.
QString HeaderSql(int transId);
// Text 2: the analysis's rows by Item_ID, with TestNameA/E (when the test is
// of the kind in the row's laboratory), ItemNameA/E, Normal, SestivityItem
// and TypeNamaA/TypeNameE (for an item type of 1 or more).
QString RowsSql(int transId, diagnostics::AnalysisType type);
// The catalogue items of a test as Test Copy adds them: by item type and
// display order for an ordinary test, by kind and display order for a
// culture-sensitivity one.
QString TestItemsSql(int lab, int test, diagnostics::AnalysisType type);
// The catalogue's names of one item just picked into a row (the saved rows
// bring their own): TestNameA/E, ItemNameA/E, Normal and SestivityItem.
QString PickedItemNamesSql(int lab, int test, int item);

// `GResult` of a culture-sensitivity row: the short result of a sensitivity
// item, the first 100 characters of the long result of a culture item.
QString GridResult(bool sensitivityItem, const QString &result, const QString &memo);

// True when at least one row has a normal value that is not blank.
bool HasNormal(const QStringList &normals);

// One line of the culture-sensitivity print: up to three antibiotics with
// their results.
struct SensitivityLine
{
    int counter = 0;
    QString item[3];
    QString result[3];

    bool operator==(const SensitivityLine &) const = default;
};
// The k-th sensitivity row (k from 1: the English item name and the result)
// goes to line (k + 2) div 3, slot ((k - 1) mod 3) + 1; lines are numbered
// from 1 and a line ends when its third slot is filled or the rows end.
std::vector<SensitivityLine> SensitivityLines(const std::vector<std::pair<QString, QString>> &rows);

// The doctor lists (referring doctor and pathologist) and the laboratory list.
QString DoctorsSql();
QString LabsSql();

} // namespace AnalysisRules
