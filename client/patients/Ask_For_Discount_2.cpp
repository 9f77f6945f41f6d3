// The bulk discount dialog.
#include "Ask_For_Discount_2.h"

#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

// Builds and runs a small modal dialog that returns a discount and a yes/no choice.
// AskForDiscount2 creates it, waits for Ok or Cancel, and reads both values through the accessors
// while the dialog object still exists.
TAskForDiscount2::TAskForDiscount2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AskForDiscount2"));
    // CustomizeWindowHint drops the default title bar buttons, so only the title is left and the
    // user leaves by Ok, Cancel or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(
        Captioned<TvelLabel>(this, QStringLiteral("lbDiscount"), QStringLiteral("Discount"), QStringLiteral("الخصم")),
        0, 0);
    xDiscount = new TvelEdit(this);
    xDiscount->setObjectName(QStringLiteral("xDiscount"));
    xDiscount->setDataEntry(TxDataEntry::DeFloat);
    grid->addWidget(xDiscount, 0, 1);
    xAllServices =
        Captioned<TvelCheckBox>(this, QStringLiteral("xAllServices"), QStringLiteral("Apply to all services"),
                                QStringLiteral("تطبيق على جميع الخدمات"));
    grid->addWidget(xAllServices, 1, 1);
    layout->addLayout(grid);
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    btnOk->setDefault(true);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("  Applied discount"));
    Fx->setCaption_a(QStringLiteral("  الخصم المطبق"));
    Fx->setOptions(TvelForm::FoAutoCenter);
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    // Called last, when the captions, options and boxes are all in place.
    Fx->Loaded();
}

Currency TAskForDiscount2::Discount() const
{
    // parse gives no value for text that is no number, so "abc" and "-5" both end as 0, while "
    // 12.5 " is trimmed and kept.
    const std::optional<Currency> value = Currency::parse(xDiscount->text().trimmed());
    return value && *value > Currency(0) ? *value : Currency(0);
}

bool TAskForDiscount2::AllServices() const
{
    return xAllServices->isChecked();
}

bool AskForDiscount2(Currency &discount, bool &allServices)
{
    // The active window becomes the parent; with none active the dialog simply has no parent.
    TAskForDiscount2 dialog(QApplication::activeWindow());
    // On Cancel neither output is written, so the caller keeps its earlier values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    discount = dialog.Discount();
    allServices = dialog.AllServices();
    return true;
}
