// The save and delete checks of the laboratory catalogue: laboratories, their
// tests, the tests' items and the item types. Each check takes the row as
// typed and what the database says about it (read by the server inside the
// save's transaction) and answers the refusal, None when the row may be
// saved. The catalogue keeps its names in English: a laboratory's, test's or
// item's Arabic name is its English one (CatalogueArabicName).
//
// Also here: which items take a new display order when saved, and the
// catalogue's save requests as the screen hands them to the server.
#pragma once

#include "domain/diagnostics/DiagnosticsRefusal.h"
#include "platform/base/Currency.h"

#include <QString>
#include <optional>

namespace diagnostics {

// True when the text is empty or blanks only.
bool IsBlankText(const QString &text);
// The Arabic name a laboratory, test or item is saved with: its English one.
inline QString CatalogueArabicName(const QString &nameE)
{
    return nameE;
}

// A laboratory being saved. `storedId` is the number it has in the database,
// none for a new one; `id` the number typed, 0 for the next free one.
struct LabSaveFacts
{
    std::optional<int> storedId;
    int id = 0;
    QString nameE;
    bool storedHasTests = false; // Lab_Tests rows of the stored number
    bool idTaken = false; // another laboratory has `id`
};
DiagnosticsRefusal LabSaveRefusal(const LabSaveFacts &facts);
// A laboratory with tests stays.
DiagnosticsRefusal LabDeleteRefusal(bool hasTests);

struct TestSaveFacts
{
    std::optional<int> storedId;
    int id = 0;
    QString nameE;
    Currency price;
    bool culture = false;
    std::optional<bool> storedCulture;
    bool storedHasItems = false; // Test_Items rows of the stored number in this laboratory
    bool idTaken = false; // a Lab_Tests row of any laboratory has `id`
};
DiagnosticsRefusal TestSaveRefusal(const TestSaveFacts &facts);
DiagnosticsRefusal TestDeleteRefusal(bool hasItems);

struct ItemSaveFacts
{
    int testId = 0;
    std::optional<int> storedId;
    int id = 0;
    QString nameE;
    QString storedNameE;
    bool storedUsed = false; // Analysis_Test_Items rows of (laboratory, test, stored number)
    bool idTaken = false; // a Test_Items row of any test has `id`
    bool nameTakenInTest = false; // another item of the laboratory and test is called `nameE`
};
DiagnosticsRefusal ItemSaveRefusal(const ItemSaveFacts &facts);
// An item, or all items of a test, that analyses use stay.
DiagnosticsRefusal ItemDeleteRefusal(bool usedByAnalyses);

struct TypeSaveFacts
{
    std::optional<int> storedId;
    int id = 0;
    QString nameA, nameE;
    bool idTaken = false; // a Test_Item_Type row has `id`
};
// A type's names are completed from each other before this check.
DiagnosticsRefusal TypeSaveRefusal(const TypeSaveFacts &facts);
DiagnosticsRefusal TypeDeleteRefusal(bool usedByItems);

// The display order of an item within its group: in a culture-sensitivity
// test the items of its kind (sensitivity or culture), in an ordinary test
// the items of its item type.
struct ItemOrderInput
{
    bool cultureTest = false;
    int order = 0; // as typed; 0: none
    bool existing = false; // an item saved before
    bool sensitivityChanged = false; // an existing item switched between culture and sensitivity
};
// True when the item takes the next order of its group (largest + 1): an
// order of 0, or an existing item of a culture-sensitivity test that changed
// its kind. A typed order is kept otherwise.
bool ItemTakesNextOrder(const ItemOrderInput &input);

// The saves as the catalogue screen sends them. `isNew` rows have no stored
// number; `oldId` is the stored number of a saved row.
struct LabSaveRequest
{
    bool isNew = true;
    int oldId = 0;
    int id = 0;
    QString nameE;
    QString remarks;
};
struct TestSaveRequest
{
    bool isNew = true;
    int oldId = 0;
    int labId = 0;
    int id = 0;
    QString nameE;
    Currency price;
    bool culture = false;
};
struct ItemSaveRequest
{
    bool isNew = true;
    int oldId = 0;
    int labId = 0;
    int testId = 0;
    int id = 0;
    QString nameE;
    int itemType = 0;
    QString normal;
    int order = 0;
    bool sensitivity = false;
};

QString ToJson(const LabSaveRequest &r);
QString ToJson(const TestSaveRequest &r);
QString ToJson(const ItemSaveRequest &r);
// False with the reason when the text is no such request (a missing or
// mistyped value, a name or normal value past 200 characters).
bool FromJson(const QString &json, LabSaveRequest &r, QString *why);
bool FromJson(const QString &json, TestSaveRequest &r, QString *why);
bool FromJson(const QString &json, ItemSaveRequest &r, QString *why);

} // namespace diagnostics
