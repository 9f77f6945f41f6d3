// The VAT rule note of the services and service groups lists.
#include "client/patients/VatRuleNote.h"

#include "common/InvoiceSettings.h"
#include "common/SetupData.h"
#include "domain/billing/ServicePrice.h"
#include "toolkit/core/VelLanguage.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

// Creates a word-wrapped label whose text is worked out once, from the settings at the time of the
// call; a later change of settings does not alter it.
QLabel *AddVatRuleNote(QWidget *screen, bool forGroups)
{
    auto *note = new QLabel(screen);
    note->setObjectName(QStringLiteral("lbVatRule"));
    note->setWordWrap(true);
    note->setText(ServiceVatRuleText(TaxSettingsOf(SetupData), forGroups, Vel::AppRightToLeft()));
    // The cast gives null for a missing or non-box layout; the note is then only a child of the
    // screen.
    if (auto *box = qobject_cast<QBoxLayout *>(screen->layout()))
        box->addWidget(note);
    return note;
}
