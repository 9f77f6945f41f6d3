// The laboratory catalogue's decisions without a window, shared by the
// catalogue screen, its pickers and the analyses: the SQL texts of the
// tests of a laboratory (by kind) and of a test's items, the item grid's
// column layout for the current test's kind, which keys the laboratory
// number box takes, the item picker's name filter, and the copy loop.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace CatalogueRules {

// Test kinds of the pickers: 1 culture-sensitivity, 0 ordinary, -1 all.
constexpr int AnyTest = -1;
constexpr int OrdinaryTest = 0;
constexpr int CultureTest = 1;

// Test_ID and NameE of the laboratory's tests of the kind, by Test_ID.
QString LabTestsSql(int lab, int kind);
// Every column of the test's items of the laboratory, ordered by the name
// of the interface language (the item picker).
QString PickerItemsSql(int lab, int test, bool arabic);
// The screen's texts 1 to 4: the laboratories, the tests of a laboratory,
// the items of a test (by Item_ID), the item types.
QString LabsSql();
QString TestsSql(int lab);
QString ItemsSql(int lab, int test);
QString ItemTypesSql();

// The widths of the item grid's columns Normal, Test Type and Senstivity:
// a culture-sensitivity test hides the first two and shows the third; an
// ordinary test, or none, the other way round.
struct ItemColumnWidths
{
    int normal, type, sensitivity;
};
ItemColumnWidths ItemColumnsFor(bool cultureTest);

// Whether the laboratory number box takes a key: digits and backspace while
// the laboratory has no tests, nothing while it has.
bool LabNumberTakesKey(const QString &typed, bool isBackspace, bool labHasTests);

// The item picker's filter: the name begins with the typed text, compared as
// the database's collation compares (case, accents and Arabic diacritics do
// not count); every character typed stands for itself. An empty text keeps
// every name.
bool NameBeginsWith(const QString &name, const QString &typed);

// An item of another test, as the copy takes it: a value empty in the source
// is left as the new item has it.
struct CopiedItem
{
    QString nameA, nameE, normal;
    int itemType = 0;
};
// The copy loop: steps once, then saves each item in order and steps after
// each. The first save that throws ends the loop; the items saved before
// stay, and the exception passes on. Answers the number saved.
int CopyItems(const std::vector<CopiedItem> &items, const std::function<void(const CopiedItem &)> &save,
              const std::function<void()> &step);

// The criteria of a laboratory's tests in Lab_Tests and of a test's items in
// Test_Items, which keep the laboratory or the test from being deleted.
QString LabTestsCriteria(int lab);
QString TestItemsCriteria(int lab, int test);

// The item types' list, and the criteria of the type numbered `id` by its
// key field.
QString ItemTypeListSql();
QString ItemTypeCriteria(const QString &keyField, int id);

} // namespace CatalogueRules
