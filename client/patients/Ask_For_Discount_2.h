// The bulk discount dialog of the discount list: a discount and "Apply to all
// services" (unchecked). Ok (Enter) takes a value that is not above 0, or is
// no number, as 0; Cancel (Esc) has no effect.
#pragma once

#include "platform/base/Currency.h"

#include <QDialog>

class TvelBitBtn;
class TvelCheckBox;
class TvelEdit;
class TvelForm;

class TAskForDiscount2 : public QDialog
{
public:
    explicit TAskForDiscount2(QWidget *parent = nullptr);

    // The typed discount; 0 when it is not above 0 or no number.
    Currency Discount() const;
    bool AllServices() const;

    TvelForm *Fx = nullptr;
    TvelEdit *xDiscount = nullptr;
    TvelCheckBox *xAllServices = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;
};

// Asks for the discount; true on Ok with the discount and the choice.
bool AskForDiscount2(Currency &discount, bool &allServices);
