// Service groups and services with their dependent rows.
#include "server/services/masterdata/PriceList.h"

#include "domain/billing/ServiceGroups.h"
#include "domain/patients/MasterDataRules.h"

using namespace MasterDataRules;

namespace {

// Wraps the amount as a Currency, so it is bound as that type rather than as a double.
QVariant money(Currency value)
{
    return QVariant::fromValue(value);
}

// Takes a Currency as it is and converts other values through double. An invalid value gives a
// zero amount.
Currency moneyOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    return value.isValid() ? Currency::fromDouble(value.toDouble()) : Currency();
}

// Adds one placeholder for the group number. The fragment ends the statement where it is used, so
// that number comes last in the parameters. It reads Proc_b, so it matches nothing once the
// group's services are deleted.
const QString ofGroup = QStringLiteral("Proc_id In (Select Proc_id From Proc_b Where Group_id = ?)");

} // namespace

// Runs at every save of a group, and the Not Exists test makes that harmless: if classes 1 and 2
// are in a contract and only class 1 has a row, class 2 gets one and class 1 keeps its terms.
void PriceList::addGroupCoverage(int groupId)
{
    // Per class: a class added to a contract later still gets its row.
    run(QStringLiteral("Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, "
                       "Bear_Amount, Max_Day_Bear, Coverage, Bear_Type) "
                       "Select cc.Class_id, cc.Contract_id, ?, -1, -1, -1, -1, -1, 0 From Contract_Classes cc "
                       "Where Not Exists (Select 1 From Classes_Group_Info g Where g.Contract_id = cc.Contract_id "
                       "And g.Class_id = cc.Class_id And g.Group_id = ?)"),
        {groupId, groupId});
}

// Fills two tables with different grain: coverage has a row per contract and class, cost a row per
// contract. In both, rows already there are left alone, so a later change of the service's cost
// does not overwrite a contract's own cost.
void PriceList::addServiceCoverage(int groupId, int serviceId, qint64 cost)
{
    run(QStringLiteral("Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, "
                       "Discount, Bear_Percent, Bear_Amount, Coverage) "
                       "Select cc.Class_id, cc.Contract_id, ?, ?, 1, -1, -1, -1, 0 From Contract_Classes cc "
                       "Where Not Exists (Select 1 From Classes_Service_Info s Where s.Contract_id = cc.Contract_id "
                       "And s.Class_id = cc.Class_id And s.Group_id = ? And s.Proc_id = ?)"),
        {groupId, serviceId, groupId, serviceId});
    // Distinct is needed because Contract_Classes lists a contract once per class: a contract with
    // three classes would otherwise yield three cost rows in the one statement.
    run(QStringLiteral("Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) "
                       "Select Distinct cc.Contract_id, ?, ?, ? From Contract_Classes cc "
                       "Where Not Exists (Select 1 From Contract_Service_Cost c Where c.Contract_id = cc.Contract_id "
                       "And c.Group_id = ? And c.Proc_id = ?)"),
        {groupId, serviceId, cost, groupId, serviceId});
}

// The condition becomes part of the SQL text, so it must be a fixed fragment with values passed in
// `params`, and may use only columns all three tables have. The Proc_b row itself is left to the
// caller.
void PriceList::deleteServiceRows(const QString &serviceCondition, const QVariantList &params)
{
    for (const char *table : {"Classes_cost", "Classes_Service_Info", "Contract_Service_Cost"})
        run(QStringLiteral("Delete From %1 Where ").arg(QLatin1String(table)) + serviceCondition, params);
}

// Checks first, then numbers, writes the group and adds coverage. The row is a copy, so completing
// its names and number here does not reach the caller.
int PriceList::SaveGroup(int oldId, ServiceGroupRow row)
{
    int saved = 0;
    inTransaction([&] {
        const bool isNew = oldId < 1;
        // Keeping the old number is no clash: saving group 7 as 7 skips the lookup, saving it as 9
        // looks for 9. A number below 1 is skipped too, being assigned further down.
        if (row.id > 0 && row.id != oldId && exists(QStringLiteral("Select 1 From Proc_a Where Item_id = ?"), {row.id}))
            refuse(QStringLiteral("Group number exists."));
        // Tests both numbers, so the medicines' group can neither be edited nor have its number
        // taken by another group.
        if (row.id == billing::MedicineGroup || oldId == billing::MedicineGroup)
            refuse(DeployedText());
        if (!CompleteNames(row.nameA, row.nameE))
            refuse(QStringLiteral("Please enter Arabic and English names."));
        if (!isNew && !exists(QStringLiteral("Select 1 From Proc_a Where Item_id = ?"), {oldId}))
            refuse(QStringLiteral("Group %1 no longer exists.").arg(oldId));
        // With 12 the highest, the group becomes 13. This applies to an existing group as well:
        // group 5 sent with number 0 is then handled as renumbered from 5 to 13.
        if (row.id < 1)
            row.id = scalar(QStringLiteral("Select IsNull(Max(Item_id), 0) + 1 From Proc_a")).toInt();
        // The order serves both statements below: the Insert's columns and the Update's Set list.
        // The Update only appends the old number for its Where.
        const QVariantList values{row.id, row.nameA, row.nameE, row.clinicId, money(row.vat)};
        if (isNew) {
            run(QStringLiteral("Insert Into Proc_a (Item_id, Name_a, Name_e, Clinic_id, VAT) Values (?, ?, ?, ?, ?)"),
                values);
        } else {
            if (row.id != oldId) {
                // Services hold the group's number in Proc_b, which is not updated here, so a
                // renumbering would leave them pointing at a group that is gone.
                if (exists(QStringLiteral("Select Top 1 1 From Proc_b Where Group_id = ?"), {oldId}))
                    refuse(QStringLiteral("Can't edit the group number because the group has services."));
                run(QStringLiteral("Update Classes_Group_Info Set Group_id = ? Where Group_id = ?"), {row.id, oldId});
            }
            run(QStringLiteral("Update Proc_a Set Item_id = ?, Name_a = ?, Name_e = ?, Clinic_id = ?, VAT = ? "
                               "Where Item_id = ?"),
                values + QVariantList{oldId});
        }
        // Comes after the renumbering has moved the coverage rows; run earlier, it would find none
        // under the new number and add unset ones beside those about to arrive.
        addGroupCoverage(row.id);
        saved = row.id;
    });
    return m_error.isEmpty() ? saved : 0;
}

// Because a group with services is refused, only its own coverage rows have to go with it.
bool PriceList::DeleteGroup(int groupId)
{
    return inTransaction([&] {
        if (groupId == billing::MedicineGroup)
            refuse(DeployedText());
        if (exists(QStringLiteral("Select Top 1 1 From Proc_b Where Group_id = ?"), {groupId}))
            refuse(QStringLiteral("The group has services."));
        run(QStringLiteral("Delete From Classes_Group_Info Where Group_id = ?"), {groupId});
        // A count of 0 shows that the group was already gone, and the client is told so instead of
        // getting a success.
        if (run(QStringLiteral("Delete From Proc_a Where Item_id = ?"), {groupId}).rowsAffected == 0)
            refuse(QStringLiteral("Group %1 no longer exists.").arg(groupId));
    });
}

// Differs from DeleteGroup in taking the services along, so the test is whether invoice lines name
// them, not whether they exist.
bool PriceList::DeleteGroupAndServices(int groupId)
{
    return inTransaction([&] {
        if (groupId == billing::MedicineGroup)
            refuse(DeployedText());
        if (exists(QStringLiteral("Select Top 1 1 From Bills_b Where ") + ofGroup, {groupId}))
            refuse(DeployedText());
        // Must run before Proc_b is emptied, since ofGroup finds the services there; the other way
        // round the dependent rows would stay behind.
        deleteServiceRows(ofGroup, {groupId});
        run(QStringLiteral("Delete From Proc_b Where Group_id = ?"), {groupId});
        run(QStringLiteral("Delete From Classes_Group_Info Where Group_id = ?"), {groupId});
        if (run(QStringLiteral("Delete From Proc_a Where Item_Id = ?"), {groupId}).rowsAffected == 0)
            refuse(QStringLiteral("Group %1 no longer exists.").arg(groupId));
    });
}

// Copies the stored VAT downwards, overwriting whatever rates the services and their rows had.
bool PriceList::ApplyGroupVat(int groupId)
{
    return inTransaction([&] {
        // Settled on its own because moneyOf turns an invalid value into 0, which would pass for a
        // real rate.
        if (!exists(QStringLiteral("Select 1 From Proc_a Where Item_id = ?"), {groupId}))
            refuse(QStringLiteral("Group %1 no longer exists.").arg(groupId));
        // A VAT that cannot be read counts as 0.
        const QVariant vat =
            money(moneyOf(scalar(QStringLiteral("Select VAT From Proc_a Where Item_id = ?"), {groupId})));
        run(QStringLiteral("Update Classes_cost Set VAT = ? Where ") + ofGroup, {vat, groupId});
        // Rows must carry the group's number and belong to a service now in the group, hence the
        // group number twice in the parameters.
        for (const char *table : {"Classes_Service_Info", "Contract_Service_Cost"})
            run(QStringLiteral("Update %1 Set VAT = ? Where Group_id = ? And ").arg(QLatin1String(table)) + ofGroup,
                {vat, groupId, groupId});
        run(QStringLiteral("Update Proc_b Set VAT = ? Where Group_id = ?"), {vat, groupId});
        run(QStringLiteral("Update Classes_Group_Info Set VAT = ? Where Group_id = ?"), {vat, groupId});
    });
}

// Order matters here: the number is settled before the clash test, and dependent rows are moved
// before missing ones are added.
int PriceList::SaveService(int oldId, ServiceRecord row)
{
    int saved = 0;
    inTransaction([&] {
        if (!CompleteNames(row.nameA, row.nameE))
            refuse(QStringLiteral("Please enter Arabic or English name."));
        // Only the cost is raised to 0; the offer cost goes to PriceFits as it came.
        if (row.cost < 0)
            row.cost = 0;
        if (!PriceFits(row.cost) || !PriceFits(row.offerCost))
            refuse(QStringLiteral("A cost is a whole number from 0 to %1.").arg(MaxPrice));
        if (!exists(QStringLiteral("Select 1 From Proc_a Where Item_id = ?"), {row.groupId}))
            refuse(QStringLiteral("Group %1 no longer exists.").arg(row.groupId));
        const bool isNew = oldId < 1;
        if (!isNew && !exists(QStringLiteral("Select 1 From Proc_b Where Proc_id = ?"), {oldId}))
            refuse(QStringLiteral("Service %1 no longer exists.").arg(oldId));
        // Also reached by an existing service sent with a number below 1, which then goes through
        // the renumbering below.
        if (row.id < 1)
            row.id = scalar(QStringLiteral("Select IsNull(Max(Proc_id), 0) + 1 From Proc_b")).toInt();
        // A new service comes through here too, since its old number is below 1, so one clash test
        // covers new and renumbered services. Service 20 saved as 20 skips the block.
        if (row.id != oldId) {
            if (exists(QStringLiteral("Select 1 From Proc_b Where Proc_id = ?"), {row.id}))
                refuse(QStringLiteral("Service number exists."));
            if (!isNew) {
                if (exists(QStringLiteral("Select Top 1 1 From Bills_b Where Proc_id = ?"), {oldId}))
                    refuse(QStringLiteral("Can't edit proc number because it is used."));
                // Moving the rows keeps the discounts, terms and costs already agreed;
                // addServiceCoverage then finds them under the new number.
                for (const char *table : {"Classes_cost", "Classes_Service_Info", "Contract_Service_Cost"})
                    run(QStringLiteral("Update %1 Set Proc_id = ? Where Proc_id = ?").arg(QLatin1String(table)),
                        {row.id, oldId});
            }
        }
        const QVariantList values{row.id,   row.groupId,   row.nameA,    row.nameE,
                                  row.cost, row.offerCost, row.isActive, money(row.vat)};
        if (isNew)
            run(QStringLiteral(
                    "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, Offer_cost, Is_active, VAT) "
                    "Values (?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
        else
            run(QStringLiteral("Update Proc_b Set Proc_id = ?, Group_id = ?, Name_a = ?, Name_e = ?, Cost = ?, "
                               "Offer_cost = ?, Is_active = ?, VAT = ? Where Proc_id = ?"),
                values + QVariantList{oldId});
        // Runs for edits too, so contract classes added since the last save get their rows. It
        // does not touch Classes_cost, whose missing rows NormalClasses::SaveClass inserts for the
        // class it saves.
        addServiceCoverage(row.groupId, row.id, row.cost);
        saved = row.id;
    });
    return m_error.isEmpty() ? saved : 0;
}

bool PriceList::DeleteService(int serviceId)
{
    return inTransaction([&] {
        if (exists(QStringLiteral("Select Top 1 1 From Bills_b")))
            refuse(DeployedText());
        // The dependent rows are deleted by service number alone, whatever group they carry.
        deleteServiceRows(QStringLiteral("Proc_id = ?"), {serviceId});
        if (run(QStringLiteral("Delete From Proc_b Where Proc_id = ?"), {serviceId}).rowsAffected == 0)
            refuse(QStringLiteral("Service %1 no longer exists.").arg(serviceId));
    });
}

// Works like ApplyGroupVat for one service: the rate comes from its Proc_b row, so it has to be
// saved there before this is called.
bool PriceList::ApplyServiceVat(int serviceId)
{
    return inTransaction([&] {
        if (!exists(QStringLiteral("Select 1 From Proc_b Where Proc_id = ?"), {serviceId}))
            refuse(QStringLiteral("Service %1 no longer exists.").arg(serviceId));
        const QVariant vat =
            money(moneyOf(scalar(QStringLiteral("Select VAT From Proc_b Where Proc_id = ?"), {serviceId})));
        for (const char *table : {"Classes_cost", "Classes_Service_Info", "Contract_Service_Cost"})
            run(QStringLiteral("Update %1 Set VAT = ? Where Proc_id = ?").arg(QLatin1String(table)), {vat, serviceId});
    });
}
