// The technician picker.
#include "Select_Technical.h"

#include "toolkit/TvelForm.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>

// Lets the user pick a technician of one clinic. The constructor keeps the clinic and sets up the
// columns, and listSql hands that clinic on with the search text and order of the moment.
// SelectTechnical runs the form and returns the chosen number.
TFormSelectTechnical::TFormSelectTechnical(int clinicId, QWidget *parent)
    : TPickerForm(QStringLiteral("FormSelectTechnical"), QStringLiteral("Select_Technical"), parent),
      m_clinicId(clinicId)
{
    Fx->setCaption_e(QStringLiteral("Technicians"));
    Fx->setCaption_a(QStringLiteral("الفنيين"));
    addColumn(QStringLiteral("Tech_id"), QStringLiteral("Tech_id"), QStringLiteral("#"), QStringLiteral("#"), 50);
    addColumn(QStringLiteral("TechName_e"), QStringLiteral("TechName_a"), QStringLiteral("Name"),
              QStringLiteral("الاسم"), 220);
    addColumn(QStringLiteral("Job"), QStringLiteral("Job"), QStringLiteral("Job"), QStringLiteral("الوظيفة"), 140);
}

QString TFormSelectTechnical::listSql(const QString &search, PickerRules::Sort sort) const
{
    return PickerRules::TechnicianListSql(m_clinicId, search, Vel::AppRightToLeft(), sort);
}

// Unlike SelectServiceItem, it does not look for a picker that is already open. The form lives
// only for this call, so the number is read before it goes.
int SelectTechnical(int clinicId, QWidget *owner)
{
    TFormSelectTechnical picker(clinicId, owner ? owner : QApplication::activeWindow());
    if (!picker.OpenPicker() || picker.exec() != QDialog::Accepted)
        return 0;
    return picker.SelectedId();
}
