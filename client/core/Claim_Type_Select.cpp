// The claim-kind picker.
#include "Claim_Type_Select.h"

#include "Claim_Type_SelectRules.h"
#include "CommonClient.h"
#include "platform/dataset/Field.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/QalBoxes.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"

#include <QApplication>
#include <QVBoxLayout>

#include <memory>

namespace {

const char ProviderName[] = "TSelectClaimType";

} // namespace

TSelectClaimType::TSelectClaimType(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectClaimType"));
    // The hints leave a title without a close button, so the user leaves by Ok, Cancel or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    GridColumn &column = G->AddColumn();
    // The query's rows are shown by Name_e in both languages; just the column's caption is
    // translated.
    column.FieldName_a = column.FieldName_e = QStringLiteral("Name_e");
    column.Caption_a = QStringLiteral("نوع المطالبه");
    column.Caption_e = QStringLiteral("Claim type");
    column.ReadOnly = true;
    G->ColumnsChanged();
    G->SetReadOnly(true);
    ds.SetDataSet(&db);
    G->SetDataSource(&ds);
    layout->addWidget(G);

    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));
    setFixedSize(260, 220);

    Fx = new TvelForm(this);
    Fx->setCaption_a(QStringLiteral("نوع المطالبه"));
    Fx->setCaption_e(QStringLiteral("Claim type"));
    Fx->setOptions(TvelForm::FoAutoCenter);
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    Fx->Loaded();
}

// An exception is shown and goes no further; the answer depends on whether the dataset is open
// afterwards. So if an insert throws after the first read, the result is still true, with an empty
// list.
bool TSelectClaimType::LoadKinds()
{
    try {
        ClientDataSet *set = &db;
        const QString sql = ClaimKindsSql();
        OpenRemoteDataSet(set, QString::fromLatin1(ProviderName), sql);
        // IsEmpty is asked only of an open dataset, since a failed open must not be taken for an
        // empty table and lead to inserts.
        if (db.Active() && db.IsEmpty()) {
            for (const QString &insert : DefaultClaimKindsSql())
                RemoteExec(insert);
            // Read again, so the kinds just stored are offered at once.
            OpenRemoteDataSet(set, QString::fromLatin1(ProviderName), sql);
        }
        // Starting on the first row means Ok has a kind to return without a click in the grid.
        if (db.Active())
            db.First();
    } catch (const std::exception &e) {
        ZepErrorBox(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    return db.Active();
}

int TSelectClaimType::SelectedKind() const
{
    // This 0 equals the Item_id of the "Paper" kind, so a caller cannot tell an empty list from
    // that choice.
    if (!db.Active() || db.IsEmpty())
        return 0;
    return db.FieldByName(QStringLiteral("Item_id")).AsInteger();
}

int SelectClaimType()
{
    auto dialog = std::make_unique<TSelectClaimType>(QApplication::activeWindow());
    // The kinds are read before the window opens, so a failure shows its reason and no empty
    // picker. The answer -1 stands apart from 0, which is a real kind.
    if (!dialog->LoadKinds())
        return -1;
    if (dialog->exec() != QDialog::Accepted)
        return -1;
    return dialog->SelectedKind();
}
