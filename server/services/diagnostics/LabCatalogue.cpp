// The laboratory catalogue's saves and deletes.
#include "server/services/diagnostics/LabCatalogue.h"

using namespace diagnostics;

// Maintains a three-level catalogue: Labs, their Lab_Tests and the Test_Items of those tests. Each
// save reads the stored row and its dependants into a facts structure, lets the matching rule
// function refuse, settles the number and then inserts or updates, all within one answer() block.
// Deletes work from the bottom up: items are held by analyses that use them, tests by their items
// and laboratories by their tests. A save may also change a row's number, so the old number finds
// the row and the new one is written into it.
DiagnosticsAnswer LabCatalogue::SaveLab(const LabSaveRequest &r)
{
    return answer([&] {
        LabSaveFacts f;
        f.id = r.id;
        f.nameE = r.nameE;
        if (!r.isNew) {
            if (!exists(QStringLiteral("Select 1 From Labs Where Lab_Id = ?"), {r.oldId}))
                refuseIf(DiagnosticsRefusal::RecordMissing);
            f.storedId = r.oldId;
            f.storedHasTests = exists(QStringLiteral("Select Top 1 1 From Lab_Tests Where Lab_ID = ?"), {r.oldId});
        }
        // This is also true when a laboratory keeps its own number, as in saving 5 over 5.
        // LabSaveRefusal receives storedId along with it and needs both to tell that case from a
        // clash.
        f.idTaken = r.id != 0 && exists(QStringLiteral("Select 1 From Labs Where Lab_Id = ?"), {r.id});
        refuseIf(LabSaveRefusal(f));
        // A 0 on an existing laboratory also takes a new number, so the Update then moves the row
        // to it.
        const int id = r.id != 0 ? r.id : nextNumber(QStringLiteral("Labs"), QStringLiteral("Lab_Id"));
        // The new number comes first for the Set list; the Update appends oldId for its Where.
        // Swapping the two would look for the row under a number it does not have yet.
        const QVariantList values{id, CatalogueArabicName(r.nameE), r.nameE, r.remarks};
        if (r.isNew)
            run(QStringLiteral("Insert Into Labs (Lab_Id, NameA, NameE, Remarks) Values (?, ?, ?, ?)"), values);
        else
            run(QStringLiteral("Update Labs Set Lab_Id = ?, NameA = ?, NameE = ?, Remarks = ? Where Lab_Id = ?"),
                values + QVariantList{r.oldId});
        return id;
    });
}

DiagnosticsAnswer LabCatalogue::DeleteLab(int labId)
{
    return answer([&] {
        // The answer is the same whether or not a row was there: deleting a number that is not
        // stored still returns it.
        refuseIf(LabDeleteRefusal(exists(QStringLiteral("Select Top 1 1 From Lab_Tests Where Lab_ID = ?"), {labId})));
        run(QStringLiteral("Delete From Labs Where Lab_Id = ?"), {labId});
        return labId;
    });
}

DiagnosticsAnswer LabCatalogue::SaveTest(const TestSaveRequest &r)
{
    return answer([&] {
        // A test hangs on its laboratory, so this is asked for new and existing tests alike,
        // before the test itself is looked up.
        if (!exists(QStringLiteral("Select 1 From Labs Where Lab_Id = ?"), {r.labId}))
            refuseIf(DiagnosticsRefusal::RecordMissing);
        TestSaveFacts f;
        f.id = r.id;
        f.nameE = r.nameE;
        f.price = r.price;
        f.culture = r.culture;
        if (!r.isNew) {
            const sql::SqlResult stored =
                run(QStringLiteral(
                        "Select IsNull(CultureSenstivityTest, 0) From Lab_Tests Where Test_ID = ? And Lab_ID = ?"),
                    {r.oldId, r.labId});
            if (stored.rows.isEmpty())
                refuseIf(DiagnosticsRefusal::RecordMissing);
            // The stored culture flag and the presence of items go to TestSaveRefusal together
            // with the new flag. The Update below writes Lab_Tests only, so items would keep the
            // old Test_ID after a change of number.
            f.storedId = r.oldId;
            f.storedCulture = stored.rows.first().first().toBool();
            f.storedHasItems = exists(QStringLiteral("Select Top 1 1 From Test_Items Where Lab_ID = ? And Test_ID = ?"),
                                      {r.labId, r.oldId});
        }
        // The search leaves out Lab_ID on purpose of the numbering: test numbers are shared by all
        // laboratories, and nextNumber below is likewise not limited to one. Number 30 used in
        // laboratory 1 is thus taken for laboratory 2 as well.
        f.idTaken = r.id != 0 && exists(QStringLiteral("Select Top 1 1 From Lab_Tests Where Test_ID = ?"), {r.id});
        refuseIf(TestSaveRefusal(f));
        const int id = r.id != 0 ? r.id : nextNumber(QStringLiteral("Lab_Tests"), QStringLiteral("Test_ID"));
        const QVariantList values{id, CatalogueArabicName(r.nameE), r.nameE, QVariant::fromValue(r.price),
                                  r.culture ? 1 : 0};
        if (r.isNew)
            run(QStringLiteral("Insert Into Lab_Tests (Test_ID, NameA, NameE, Price, CultureSenstivityTest, Lab_ID) "
                               "Values (?, ?, ?, ?, ?, ?)"),
                values + QVariantList{r.labId});
        else
            run(QStringLiteral("Update Lab_Tests Set Test_ID = ?, NameA = ?, NameE = ?, Price = ?, "
                               "CultureSenstivityTest = ? Where Test_ID = ? And Lab_ID = ?"),
                values + QVariantList{r.oldId, r.labId});
        return id;
    });
}

DiagnosticsAnswer LabCatalogue::DeleteTest(int labId, int testId)
{
    return answer([&] {
        refuseIf(TestDeleteRefusal(exists(
            QStringLiteral("Select Top 1 1 From Test_Items Where Lab_ID = ? And Test_ID = ?"), {labId, testId})));
        run(QStringLiteral("Delete From Lab_Tests Where Test_ID = ? And Lab_ID = ?"), {testId, labId});
        return testId;
    });
}

DiagnosticsAnswer LabCatalogue::SaveItem(const ItemSaveRequest &r)
{
    // The block can return only the item's number, so the display order leaves it through this
    // variable. It starts as the requested order and is replaced only when ItemTakesNextOrder says
    // so.
    int order = r.order;
    DiagnosticsAnswer a = answer([&] {
        ItemSaveFacts f;
        f.testId = r.testId;
        f.id = r.id;
        f.nameE = r.nameE;
        const sql::SqlResult test = run(
            QStringLiteral("Select IsNull(CultureSenstivityTest, 0) From Lab_Tests Where Test_ID = ? And Lab_ID = ?"),
            {r.testId, r.labId});
        if (test.rows.isEmpty())
            f.testId = 0; // no test of this laboratory: "Test Id is invalid."
        const bool cultureTest = !test.rows.isEmpty() && test.rows.first().first().toBool();
        bool storedSensitivity = false;
        if (!r.isNew) {
            const sql::SqlResult stored =
                run(QStringLiteral(
                        "Select NameE, IsNull(SenstivityItem, 0) From Test_Items Where Item_ID = ? And Lab_ID = ? "
                        "And Test_ID = ?"),
                    {r.oldId, r.labId, r.testId});
            // When the test itself is invalid no stored item can be found either. This refusal is
            // held back then, so that ItemSaveRefusal can report the test and not a missing item.
            if (stored.rows.isEmpty() && f.testId > 0)
                refuseIf(DiagnosticsRefusal::RecordMissing);
            f.storedId = r.oldId;
            if (!stored.rows.isEmpty()) {
                f.storedNameE = stored.rows.first().value(0).toString();
                storedSensitivity = stored.rows.first().value(1).toBool();
            }
            f.storedUsed = exists(QStringLiteral("Select Top 1 1 From Analysis_Test_Items Where Lab_ID = ? And "
                                                 "Test_ID = ? And Item_ID = ?"),
                                  {r.labId, r.testId, r.oldId});
            // Leaving out oldId keeps an item from clashing with its own row when its name is
            // unchanged.
            f.nameTakenInTest = exists(QStringLiteral("Select Top 1 1 From Test_Items Where Lab_ID = ? And Test_ID = ? "
                                                      "And NameE = ? And Item_ID <> ?"),
                                       {r.labId, r.testId, r.nameE, r.oldId});
        }
        f.idTaken = r.id != 0 && exists(QStringLiteral("Select Top 1 1 From Test_Items Where Item_ID = ?"), {r.id});
        refuseIf(ItemSaveRefusal(f));

        const int id = r.id != 0 ? r.id : nextNumber(QStringLiteral("Test_Items"), QStringLiteral("Item_ID"));
        // An existing item is left out of the count below, so its own present order does not push
        // the next one up. For a new item -1 stands in as a number to leave out.
        const int self = r.isNew ? -1 : r.oldId;
        // For a new item storedSensitivity is still false, so a new sensitivity item also shows as
        // changed here; the field before it tells new and stored items apart.
        if (ItemTakesNextOrder({cultureTest, r.order, !r.isNew, storedSensitivity != r.sensitivity})) {
            // Orders run separately within a test: by the sensitivity flag in a culture test, by
            // Item_Type in others. In a culture test whose plain items reach order 9, a
            // sensitivity item is numbered after the sensitivity items alone.
            order = cultureTest
                        ? nextNumber(QStringLiteral("Test_Items"), QStringLiteral("Item_Order"),
                                     QStringLiteral("Lab_ID = ? And Test_ID = ? And IsNull(SenstivityItem, 0) = ? "
                                                    "And Item_ID <> ?"),
                                     {r.labId, r.testId, r.sensitivity ? 1 : 0, self})
                        : nextNumber(QStringLiteral("Test_Items"), QStringLiteral("Item_Order"),
                                     QStringLiteral("Lab_ID = ? And Test_ID = ? And IsNull(Item_Type, 0) = ? "
                                                    "And Item_ID <> ?"),
                                     {r.labId, r.testId, r.itemType, self});
        }
        const QVariantList values{id,    CatalogueArabicName(r.nameE), r.nameE, r.itemType, r.normal,
                                  order, r.sensitivity ? 1 : 0};
        if (r.isNew)
            run(QStringLiteral("Insert Into Test_Items (Item_ID, NameA, NameE, Item_Type, Normal, Item_Order, "
                               "SenstivityItem, Lab_ID, Test_ID) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values + QVariantList{r.labId, r.testId});
        else
            run(QStringLiteral("Update Test_Items Set Item_ID = ?, NameA = ?, NameE = ?, Item_Type = ?, Normal = ?, "
                               "Item_Order = ?, SenstivityItem = ? Where Item_ID = ? And Lab_ID = ? And Test_ID = ?"),
                values + QVariantList{r.oldId, r.labId, r.testId});
        return id;
    });
    // A refused or failed save leaves the answer's order untouched, even if a new one had already
    // been worked out.
    if (a.ok())
        a.order = order;
    return a;
}

DiagnosticsAnswer LabCatalogue::DeleteItem(int labId, int testId, int itemId)
{
    return answer([&] {
        refuseIf(ItemDeleteRefusal(exists(QStringLiteral("Select Top 1 1 From Analysis_Test_Items Where Lab_ID = ? "
                                                         "And Test_ID = ? And Item_ID = ?"),
                                          {labId, testId, itemId})));
        run(QStringLiteral("Delete From Test_Items Where Item_ID = ? And Lab_ID = ? And Test_ID = ?"),
            {itemId, labId, testId});
        return itemId;
    });
}

DiagnosticsAnswer LabCatalogue::DeleteAllItems(int labId, int testId)
{
    return answer([&] {
        // One used item is enough to keep them all; there is no partial delete. A test without
        // items passes and answers 0.
        refuseIf(ItemDeleteRefusal(
            exists(QStringLiteral("Select Top 1 1 From Analysis_Test_Items Where Lab_ID = ? And Test_ID = ?"),
                   {labId, testId})));
        return int(run(QStringLiteral("Delete From Test_Items Where Lab_ID = ? And Test_ID = ?"), {labId, testId})
                       .rowsAffected);
    });
}
