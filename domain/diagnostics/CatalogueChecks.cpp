// The laboratory catalogue's checks and save requests.
#include "domain/diagnostics/CatalogueChecks.h"

#include "domain/diagnostics/DiagnosticsJson.h"

namespace diagnostics {

namespace {

using R = DiagnosticsRefusal;

// The length of the catalogue's name and normal-value columns.
constexpr int nameLength = 200;

// Answers whether a laboratory, test, item or item type may be saved or deleted, and turns the
// save requests of the first three into JSON text and back. The save checks share one pattern for
// numbers: only a new or renumbered row is tested, first for data hanging on the stored number and
// then for the typed number being taken. Nothing here reads the database; the caller supplies
// those findings as facts. The request readers all end in finish, which alone decides whether the
// caller's object is replaced.
bool renumbered(const std::optional<int> &stored, int id)
{
    // A row with no stored number counts as renumbered, so new rows get the number checks too.
    // Stored 7 and typed 7 is false; stored 7 and typed 9 is true.
    return !stored || *stored != id;
}

} // namespace

bool IsBlankText(const QString &text)
{
    return text.trimmed().isEmpty();
}

DiagnosticsRefusal LabSaveRefusal(const LabSaveFacts &f)
{
    if (IsBlankText(f.nameE))
        return R::LabNameMissing;
    if (renumbered(f.storedId, f.id)) {
        // Other rows refer to the stored number, so this comes before the typed one is looked at:
        // laboratory 4 with tests, retyped as 9, is RecordUsed whether or not 9 is taken.
        if (f.storedId && f.storedHasTests)
            return R::RecordUsed;
        if (f.idTaken)
            return R::LabNumberExists;
    }
    return R::None;
}

DiagnosticsRefusal LabDeleteRefusal(bool hasTests)
{
    return hasTests ? R::RecordUsed : R::None;
}

DiagnosticsRefusal TestSaveRefusal(const TestSaveFacts &f)
{
    if (IsBlankText(f.nameE))
        return R::TestNameMissing;
    if (renumbered(f.storedId, f.id)) {
        if (f.storedId && f.storedHasItems)
            return R::RecordUsed;
        if (f.idTaken)
            return R::TestNumberExists;
    }
    // Strictly below, so a price equal to Currency() passes.
    if (f.price < Currency())
        return R::TestPriceInvalid;
    // The items a test has belong to its kind.
    if (f.storedId && f.storedCulture && *f.storedCulture != f.culture && f.storedHasItems)
        return R::TestTypeLocked;
    return R::None;
}

DiagnosticsRefusal TestDeleteRefusal(bool hasItems)
{
    return hasItems ? R::TestHasItems : R::None;
}

DiagnosticsRefusal ItemSaveRefusal(const ItemSaveFacts &f)
{
    // Negative numbers are refused along with 0.
    if (f.testId <= 0)
        return R::TestIdInvalid;
    if (IsBlankText(f.nameE))
        return R::ItemNameMissing;
    if (renumbered(f.storedId, f.id)) {
        if (f.storedId && f.storedUsed)
            return R::ItemIdUsed;
        if (f.idTaken)
            return R::ItemIdExists;
    }
    // An unchanged name skips this check. The comparison is case-sensitive, so "Ph" retyped as
    // "pH" counts as a new name.
    if (f.storedId && f.nameE != f.storedNameE && f.nameTakenInTest)
        return R::ItemNameExists;
    return R::None;
}

DiagnosticsRefusal ItemDeleteRefusal(bool usedByAnalyses)
{
    return usedByAnalyses ? R::RecordUsedByRecords : R::None;
}

DiagnosticsRefusal TypeSaveRefusal(const TypeSaveFacts &f)
{
    // Number 0 passes whatever idTaken says. Stored 3 and typed 5 is refused when 5 is taken;
    // stored 3 and typed 3 is not tested.
    if (renumbered(f.storedId, f.id) && f.id != 0 && f.idTaken)
        return R::TypeIdExists;
    // One name is enough here; only two blank ones are refused.
    if (IsBlankText(f.nameA) && IsBlankText(f.nameE))
        return R::TypeNamesMissing;
    return R::None;
}

DiagnosticsRefusal TypeDeleteRefusal(bool usedByItems)
{
    return usedByItems ? R::TypeDeployed : R::None;
}

bool ItemTakesNextOrder(const ItemOrderInput &in)
{
    if (in.order == 0)
        return true;
    // The typed order belonged to the group the item has left, so an order of 4 on a switched item
    // is replaced as well. In an ordinary test the 4 stays.
    return in.cultureTest && in.existing && in.sensitivityChanged;
}

QString ToJson(const LabSaveRequest &r)
{
    return JsonText({{QStringLiteral("isNew"), r.isNew},
                     {QStringLiteral("oldId"), r.oldId},
                     {QStringLiteral("id"), r.id},
                     {QStringLiteral("nameE"), r.nameE},
                     {QStringLiteral("remarks"), r.remarks}});
}

QString ToJson(const TestSaveRequest &r)
{
    // The price goes as text because the reader refuses a JSON number for money.
    return JsonText({{QStringLiteral("isNew"), r.isNew},
                     {QStringLiteral("oldId"), r.oldId},
                     {QStringLiteral("labId"), r.labId},
                     {QStringLiteral("id"), r.id},
                     {QStringLiteral("nameE"), r.nameE},
                     {QStringLiteral("price"), MoneyText(r.price)},
                     {QStringLiteral("culture"), r.culture}});
}

QString ToJson(const ItemSaveRequest &r)
{
    return JsonText({{QStringLiteral("isNew"), r.isNew},
                     {QStringLiteral("oldId"), r.oldId},
                     {QStringLiteral("labId"), r.labId},
                     {QStringLiteral("testId"), r.testId},
                     {QStringLiteral("id"), r.id},
                     {QStringLiteral("nameE"), r.nameE},
                     {QStringLiteral("itemType"), r.itemType},
                     {QStringLiteral("normal"), r.normal},
                     {QStringLiteral("order"), r.order},
                     {QStringLiteral("sensitivity"), r.sensitivity}});
}

namespace {

// The common end of the request readers: copies the values out only when every read succeeded, and
// otherwise leaves out alone and hands over the first reason if why is given. Call it after the
// last read, since a read that fails later would go unnoticed.
template <typename T>
bool finish(const JsonRequest &in, T &out, const T &read, QString *why)
{
    if (!in.ok()) {
        if (why)
            *why = in.why();
        return false;
    }
    out = read;
    return true;
}

} // namespace

bool FromJson(const QString &json, LabSaveRequest &r, QString *why)
{
    JsonRequest in(json, QStringLiteral("The laboratory"));
    LabSaveRequest read;
    read.isNew = in.flag("isNew");
    read.oldId = in.integer("oldId");
    read.id = in.integer("id");
    // A name of 200 characters passes and one of 201 is refused; the remarks have no limit.
    read.nameE = in.text("nameE", nameLength);
    read.remarks = in.text("remarks");
    return finish(in, r, read, why);
}

bool FromJson(const QString &json, TestSaveRequest &r, QString *why)
{
    JsonRequest in(json, QStringLiteral("The test"));
    TestSaveRequest read;
    read.isNew = in.flag("isNew");
    read.oldId = in.integer("oldId");
    read.labId = in.integer("labId");
    read.id = in.integer("id");
    read.nameE = in.text("nameE", nameLength);
    read.price = in.money("price");
    read.culture = in.flag("culture");
    return finish(in, r, read, why);
}

bool FromJson(const QString &json, ItemSaveRequest &r, QString *why)
{
    JsonRequest in(json, QStringLiteral("The test item"));
    ItemSaveRequest read;
    read.isNew = in.flag("isNew");
    read.oldId = in.integer("oldId");
    read.labId = in.integer("labId");
    read.testId = in.integer("testId");
    read.id = in.integer("id");
    read.nameE = in.text("nameE", nameLength);
    // Item type and order must fit a small integer, so 40000 is refused here though it would pass
    // as an item number.
    read.itemType = in.smallint("itemType");
    read.normal = in.text("normal", nameLength);
    read.order = in.smallint("order");
    read.sensitivity = in.flag("sensitivity");
    return finish(in, r, read, why);
}

} // namespace diagnostics
