// The service picker.
#include "Select_Service_Item.h"

#include "client/core/CommonClient.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Captioned.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelForm.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

// Lets the user pick a service for a clinic and tells whether its offer price is wanted.
// SelectServiceItem opens the form, whose constructor turns the clinic into a service group once;
// listSql then uses that group for each list it is asked for. The form name is shared by the
// constructor and the search for an open picker, so both must use this constant.
const QString formName = QStringLiteral("FormSelectService");

// The service group of a clinic; 0 when it has none or the look-up fails.
int groupOfClinic(int clinicId)
{
    // No look-up is made for a clinic of 0 or below. The result 0 makes ServiceListSql leave out
    // the group condition.
    if (clinicId <= 0)
        return 0;
    try {
        return RemoteDLookup(QStringLiteral("Proc_a"), QStringLiteral("Item_id"),
                             PickerRules::ClinicGroupCriteria(clinicId))
            .toInt();
    } catch (const std::exception &) {
        // A failed look-up widens the list to every group instead of keeping the picker from
        // opening.
        return 0;
    }
}

} // namespace

TFormSelectService::TFormSelectService(int clinicId, bool showOffer, QWidget *parent)
    : TPickerForm(formName, QStringLiteral("Select_Service_Item"), parent), m_groupId(groupOfClinic(clinicId))
{
    Fx->setCaption_e(QStringLiteral("Services"));
    Fx->setCaption_a(QStringLiteral("الخدمات"));
    addColumn(QStringLiteral("Proc_id"), QStringLiteral("Proc_id"), QStringLiteral("Service ID"),
              QStringLiteral("رقم الخدمة"), 70);
    addColumn(QStringLiteral("Name_e"), QStringLiteral("name_a"), QStringLiteral("Service Name"),
              QStringLiteral("اسم الخدمة"), 260);
    addColumn(QStringLiteral("Offer_cost"), QStringLiteral("Offer_cost"), QStringLiteral("Offer"),
              QStringLiteral("العرض"), 70);
    // Index 2 is the third column added above, the offer price. A column put before it would have
    // to change this number.
    G->Columns(2).Visible = showOffer;
    G->ColumnsChanged();
    xUseOffer = Captioned<TvelCheckBox>(this, QStringLiteral("xUseOffer"), QStringLiteral("Use Offer Price"),
                                        QStringLiteral("استخدام سعر العرض"));
    xUseOffer->setChecked(false);
    xUseOffer->setVisible(showOffer);
    // Places the check box just before the last item of the layout: with three items it goes in at
    // index 2 and the former last item moves to index 3.
    layout()->insertWidget(layout()->count() - 1, xUseOffer);
}

bool TFormSelectService::UseOfferPrice() const
{
    return xUseOffer->isChecked();
}

QString TFormSelectService::listSql(const QString &search, PickerRules::Sort sort) const
{
    return PickerRules::ServiceListSql(m_groupId, search, Vel::AppRightToLeft(), sort);
}

// *useOffer is written only when a service was accepted; on the early returns with 0 it keeps the
// caller's value. A null useOffer is allowed.
int SelectServiceItem(int clinicId, bool *useOffer, bool showOffer, QWidget *owner)
{
    if (BringFormToFront(formName))
        return 0;
    TFormSelectService picker(clinicId, showOffer, owner ? owner : QApplication::activeWindow());
    if (!picker.OpenPicker() || picker.exec() != QDialog::Accepted)
        return 0;
    if (useOffer)
        *useOffer = picker.UseOfferPrice();
    return picker.SelectedId();
}
