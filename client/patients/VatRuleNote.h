// The note under the services and service groups lists that says when the
// VAT ratio entered there is charged on invoices, and what the general
// settings charge now (ServiceVatRuleText of domain/billing/ServicePrice).
#pragma once

class QLabel;
class QWidget;

// Adds the note at the foot of the screen's layout, in the interface's
// language, from the settings cache; answers it (named "lbVatRule").
QLabel *AddVatRuleNote(QWidget *screen, bool forGroups);
