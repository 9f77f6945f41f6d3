// The bill picker.
#include "client/finance/Select_Bill.h"

#include "client/core/CommonClient.h"
#include "client/finance/Select_BillRules.h"
#include "client/patients/PatientLists.h"
#include "common/ClientDates.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/NumberFormat.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QVBoxLayout>
#include <memory>

namespace {

// Lets the user choose one bill of a patient in a modal dialog. SelectBill creates the dialog,
// LoadBills fills it for the mode and patient, and the dialog is shown only if there are rows.
// After Ok, SelectedBill reads the choice from the current row of the same data set that feeds the
// grid, so the set must stay open until then.
const QString provider = QStringLiteral("Select_Bill");

const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("لا توجد مستحقات متبقية."), QStringLiteral("No deserved money left.")},
    };
    return table;
}

} // namespace

TSelectBill::TSelectBill(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectBill"));
    // With CustomizeWindowHint only the named parts of the frame are asked for, here the title
    // without a close button, which leaves Ok, Cancel and the keys as ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ds.SetDataSet(&db);
    auto *layout = new QVBoxLayout(this);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    AddReadOnlyColumns(*G, {
                               {"Bill_date", "Bill_date", "Date", "التاريخ", 90},
                               {"BillTypeNameA", "BillTypeNameE", "Bill type", "نوع الفاتورة", 130},
                               {"Bill_id", "Bill_id", "Bill no.", "رقم الفاتورة", 80},
                               {"Credits", "Credits", "Credits", "دائن", 90},
                               {"Debits", "Debits", "Debits", "مدين", 90},
                           });
    G->SetDataSource(&ds);
    layout->addWidget(G);

    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral(" Patient's unpaid bills"));
    Fx->setCaption_a(QStringLiteral(" فواتير المريض غير المسددة"));
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(strings());
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    Fx->Loaded();
    resize(540, 320);
    // Runs before LoadBills can open the set, so the calculated fields and both handlers are in
    // place when the first rows arrive.
    addFields();
}

TSelectBill::~TSelectBill()
{
    // The members ds and db are destroyed before the child grid, so the grid must let go of them
    // first.
    G->SetDataSource(nullptr);
}

void TSelectBill::addFields()
{
    for (const char *name : {"Credits", "Debits"}) {
        Field &f = db.Add<CurrencyField>(QString::fromLatin1(name));
        f.SetFieldKind(FieldKind::Calculated);
        f.SetDisplayFormat(NumberFormat::MoneyPicture());
    }
    // Splits the signed Dues in two columns: a cost of 200 less discounts of 20 and 10 and a
    // payment of 120 leaves 50 under Debits, while a payment of 180 gives -10, shown as 10 under
    // Credits.
    db.OnCalcFields = [](ClientDataSet &set) {
        const DueSides sides = SidesOfDue(set.FieldByName(QStringLiteral("Dues")).AsCurrency());
        set.FieldByName(QStringLiteral("Debits")).SetAsCurrency(sides.debits);
        set.FieldByName(QStringLiteral("Credits")).SetAsCurrency(sides.credits);
    };
    // Bill_date comes from the query and is not added above, so its text handler is attached once
    // the set is open. A null date shows as empty text.
    db.AfterOpen = [](ClientDataSet &set) {
        if (Field *date = set.FindField(QStringLiteral("Bill_date")))
            date->OnGetText = [](Field &f, QString &text, bool) {
                text = f.IsNull() ? QString() : IntDateToSlashText(f.AsInteger());
            };
    };
}

bool TSelectBill::LoadBills(int mode, Currency custId)
{
    ColorFormGrids(this);
    ClientDataSet *set = &db;
    OpenRemoteDataSet(set, provider, SelectBillSql(mode, custId));
    // A set that did not open is told apart from an empty one, so "No deserved money left."
    // appears only after a reading that worked.
    if (!db.Active())
        return false;
    if (db.IsEmpty()) {
        ShowError(Fx->GetBiString(1));
        return false;
    }
    db.First();
    return true;
}

// billType and billId are written only when there is a row; on false they keep the caller's
// values.
bool TSelectBill::SelectedBill(int &billType, int &billId) const
{
    if (!db.Active() || db.IsEmpty())
        return false;
    billType = db.FieldByName(QStringLiteral("Bill_type")).AsInteger();
    billId = db.FieldByName(QStringLiteral("Bill_id")).AsInteger();
    return true;
}

bool SelectBill(int &billType, int &billId, int mode, Currency custId)
{
    // The unique_ptr deletes the dialog on every way out, although it also has the active window
    // as parent.
    auto picker = std::make_unique<TSelectBill>(QApplication::activeWindow());
    if (!picker->LoadBills(mode, custId))
        return false;
    if (picker->exec() != QDialog::Accepted)
        return false;
    // The row is read while picker still exists, because the data set belongs to the dialog and
    // goes with it.
    return picker->SelectedBill(billType, billId);
}
