// The test picker.
#include "client/diagnostics/Select_Lab_Test.h"

#include "client/core/CommonClient.h"
#include "client/diagnostics/CatalogueRules.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

// Lets the user pick one test of a laboratory. SelectLabTest builds the dialog, calls Load to fill
// the list and only then runs it, and SelectedTest turns the current row back into a test number.
// That works because the list and m_tests are filled in step, so a row has the same index in both;
// sorting or removing rows in one alone would return the wrong test.
TSelectLabTestForm::TSelectLabTestForm(int lab, int kind, QWidget *parent) : QDialog(parent), m_lab(lab), m_kind(kind)
{
    setObjectName(QStringLiteral("SelectLabTestForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    layout->addWidget(List, 1);
    btnCancel =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    btnCancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("btnOk"), QStringLiteral("Ok"), QStringLiteral("موافق"));
    btnOk->setDefault(true);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(btnCancel);
    bar->addWidget(btnOk);
    layout->addLayout(bar);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setCaption_e(QStringLiteral("Select test"));
    Fx->setCaption_a(QStringLiteral("اختر التحليل"));
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    connect(List, &QListWidget::itemActivated, this, [this] { accept(); });
    resize(360, 380);
}

// Appends to the list and to tests without clearing either, so both should be empty on entry to
// keep their indexes equal. False means the query did not open; a laboratory without tests still
// gives true.
bool FillLabTests(QListWidget &list, QList<int> &tests, int lab, int kind)
{
    ClientDataSet rows;
    ClientDataSet *set = &rows;
    OpenRemoteDataSet(set, QStringLiteral("ProvNameQ12sd"), CatalogueRules::LabTestsSql(lab, kind));
    if (!rows.Active())
        return false;
    // Keeps the list silent while rows are added; the earlier state is restored below, so a list
    // the caller had already blocked stays blocked.
    const bool blocked = list.blockSignals(true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString id = rows.FieldByName(QStringLiteral("Test_ID")).AsString();
        tests << id.toInt();
        list.addItem(id + QStringLiteral(": ") + rows.FieldByName(QStringLiteral("NameE")).AsString());
    }
    list.blockSignals(blocked);
    return true;
}

bool TSelectLabTestForm::Load()
{
    if (!FillLabTests(*List, m_tests, m_lab, m_kind))
        return false;
    if (List->count() > 0)
        List->setCurrentRow(0);
    Fx->Loaded();
    return true;
}

int TSelectLabTestForm::SelectedTest() const
{
    const int row = List->currentRow();
    // The current row is -1 when there is none, as in an empty list, so Ok then gives 0.
    return row >= 0 && row < m_tests.size() ? m_tests[row] : 0;
}

// Returns 0 for no laboratory, a failed load, a cancel or no current row alike, so a caller cannot
// tell these apart.
int SelectLabTest(int lab, int kind)
{
    if (lab == 0)
        return 0;
    TSelectLabTestForm form(lab, kind);
    if (!form.Load() || form.exec() != QDialog::Accepted)
        return 0;
    return form.SelectedTest();
}
