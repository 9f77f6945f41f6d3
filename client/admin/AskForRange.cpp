// The date-range prompt.
#include "client/admin/AskForRange.h"

#include "client/admin/DateBox.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>
#include <memory>

namespace {

// Asks for a first and a last day in a modal dialog and hands them back as Integer dates. The
// constructor builds the form and sets both boxes to the same day, okClick() lets only an ordered
// range through, and AskForDateRange() runs the dialog and copies the dates out. The message
// number used here must match the one okClick() asks for.
const TxBiStrings &rangeStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("تاريخ البداية بعد تاريخ النهاية"), QStringLiteral("The start date is after the end date")},
    };
    return strings;
}

} // namespace

TAskForRangeF::TAskForRangeF(QWidget *parent, QDate today) : QDialog(parent)
{
    setObjectName(QStringLiteral("AskForRangeF"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    auto *caption = new TvelPanel(this);
    caption->setCaption_e(QStringLiteral("Date range"));
    caption->setCaption_a(QStringLiteral("الفترة"));
    caption->setFixedHeight(28);
    layout->addWidget(caption);

    // The last argument turns off clearing by Backspace, so that key cannot put 0, the unset date,
    // into the range.
    From = new DateBox(this, QStringLiteral("xDateFrom"), QStringLiteral("btnDateFrom"), false);
    To = new DateBox(this, QStringLiteral("xDateTo"), QStringLiteral("BtnDateTo"), false);
    auto *grid = new QGridLayout;
    grid->addWidget(Captioned<TvelLabel>(this, QStringLiteral("From"), QStringLiteral("من :")), 0, 0);
    grid->addWidget(From->edit(), 0, 1);
    grid->addWidget(From->button(), 0, 2);
    grid->addWidget(Captioned<TvelLabel>(this, QStringLiteral("To"), QStringLiteral("إلى")), 1, 0);
    grid->addWidget(To->edit(), 1, 1);
    grid->addWidget(To->button(), 1, 2);
    layout->addLayout(grid);

    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(rangeStrings());
    // Ok goes through okClick() and not straight to accept(), so the order of the dates is checked
    // before the dialog closes.
    connect(btnOk, &TvelBitBtn::Click, this, [this] { okClick(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    Fx->Loaded();
    // Both boxes get the same number, so pressing Ok at once gives a valid range of one day.
    const int todayDate = Vel::QDateToIntDate(today);
    From->setDate(todayDate);
    To->setDate(todayDate);
}

void TAskForRangeF::okClick()
{
    // Equal dates pass, as they mean a single day. ShowErrorAbort must not return here, or the
    // refused range would reach accept().
    if (From->date() > To->date())
        ShowErrorAbort(Fx->GetBiString(1), From->edit());
    accept();
}

bool AskForDateRange(int &from, int &to)
{
    auto form = std::make_unique<TAskForRangeF>(QApplication::activeWindow());
    // On cancel the caller's from and to keep the values they had.
    if (form->exec() != QDialog::Accepted)
        return false;
    // The dates are read while the dialog object still exists; it is destroyed when this function
    // returns.
    from = form->From->date();
    to = form->To->date();
    return true;
}
