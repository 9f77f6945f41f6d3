// The pickers' list statements.
#include "Select_Service_ItemRules.h"

#include "client/core/CommonClient.h"
#include "common/SqlText.h"

namespace PickerRules {

namespace {

// Puts together the list queries of the two pickers from conditions gathered one by one, then adds
// the order. The name condition and the order follow the language of the screen. An empty search
// gives an empty condition that is still handed to AppendCondition, so the lists rely on that call
// adding nothing for it.
QString nameCondition(const QString &search, const QString &field)
{
    if (search.isEmpty())
        return QString();
    // Anywhere in the name, as the drop lists match a typed name.
    return field + QStringLiteral(" Like ") + SqlText::likeLiteral(search, u"%", u"%");
}

// Sort::None leaves the query without an order; Sort::Id on services adds " order by  Proc_id".
QString ordered(const QString &sql, Sort sort, const QString &idField, const QString &nameField)
{
    if (sort == Sort::None)
        return sql;
    return sql + QStringLiteral(" order by  ") + (sort == Sort::Id ? idField : nameField);
}

} // namespace

QString ServiceListSql(int groupId, const QString &search, bool arabic, Sort sort)
{
    QString where;
    // Group 0 sets no group condition. The next two conditions are added in each case, so the
    // "Where" in the query never stands alone.
    if (groupId != 0)
        AppendCondition(QStringLiteral("Group_id=%1").arg(groupId), where, true);
    AppendCondition(QStringLiteral("proc_id>0"), where, true);
    AppendCondition(QStringLiteral("Is_Active<>0"), where, true);
    AppendCondition(nameCondition(search, arabic ? QStringLiteral("Name_a") : QStringLiteral("Name_e")), where, true);
    return ordered(QStringLiteral("Select Proc_id, name_a, Name_e,Offer_cost From Proc_b  Where ") + where, sort,
                   QStringLiteral("Proc_id"), arabic ? QStringLiteral("Name_a") : QStringLiteral("Name_e"));
}

// Names only the clinic; the service picker uses it to read Item_id from Proc_a.
QString ClinicGroupCriteria(int clinicId)
{
    return QStringLiteral("Clinic_id=%1").arg(clinicId);
}

QString TechnicianListSql(int clinicId, const QString &search, bool arabic, Sort sort)
{
    QString where;
    AppendCondition(QStringLiteral("Tech_id>0"), where, true);
    AppendCondition(QStringLiteral("Is_Active<>0"), where, true);
    AppendCondition(QStringLiteral("Clinic_id=%1").arg(clinicId), where, true);
    // Chosen once, so the search and the order by name use the same field.
    const QString name = arabic ? QStringLiteral("TechName_a") : QStringLiteral("TechName_e");
    AppendCondition(nameCondition(search, name), where, true);
    return ordered(QStringLiteral("Select * From technical_b  Where ") + where, sort, QStringLiteral("Tech_id"), name);
}

} // namespace PickerRules
