// The find dialog.
#include "client/patients/Cust_Find.h"

#include "client/core/CaptionPanel.h"
#include "client/patients/Cust_Find_Result.h"
#include "client/patients/Cust_New.h"
#include "client/patients/PatientSearch.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QVBoxLayout>

// Gathers up to three search values and ends with one patient number, or 0 when nobody was chosen.
// Ok turns the boxes into a condition, hands it to a TCustFindResult and copies the number picked
// there; NewPatient takes the number of a newly saved patient instead. Both store it in m_custId
// and accept, and the caller reads CustId() once exec() returns. When neither yields a number
// above 0, the dialog stays open for another try.
TCustFind::TCustFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustFind"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setCaption_e(QStringLiteral("  Find patient"));
    Fx->setCaption_a(QStringLiteral("  بحث عن مريض"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    auto *grid = new QGridLayout;
    // Each row holds the address of a member pointer, so the loop below both creates the edit and
    // fills xName, xPhone or xFileNo. The name also forms the object names: Name gives lbName and
    // xName.
    const struct
    {
        TvelEdit **box;
        const char *name, *english, *arabic;
    } boxes[] = {
        {&xName, "Name", "Patient name :", "اسم المريض :"},
        {&xPhone, "Phone", "Phone number :", "رقم الهاتف :"},
        {&xFileNo, "FileNo", "File number :", "رقم الملف :"},
    };
    int row = 0;
    for (const auto &b : boxes) {
        grid->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lb") + QLatin1String(b.name),
                                             QString::fromUtf8(b.english), QString::fromUtf8(b.arabic)),
                        row, 0);
        *b.box = new TvelEdit(this);
        (*b.box)->setObjectName(QStringLiteral("x") + QLatin1String(b.name));
        grid->addWidget(*b.box, row++, 1);
    }
    // Has to follow the loop, since xFileNo is null until its box is created.
    xFileNo->setDataEntry(TxDataEntry::DeInteger);
    layout->addLayout(grid);

    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("btnOk"), QStringLiteral("Ok"), QStringLiteral("موافق"));
    btnOk->setHotKey(QKeyCombination(Qt::Key_Return));
    btnNew = Captioned<TvelBitBtn>(this, QStringLiteral("btnNew"), QStringLiteral("New"), QStringLiteral("جديد"));
    btnNew->setHotKey(QKeyCombination(Qt::Key_F4));
    btnCancel =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QStringLiteral("الغاء"));
    btnCancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    connect(btnOk, &TvelBitBtn::Click, this, [this] { Ok(); });
    connect(btnNew, &TvelBitBtn::Click, this, [this] { NewPatient(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    layout->addLayout(TrailingButtons({btnOk, btnNew, btnCancel}));
    Fx->Loaded();
}

// Runs the list as a nested dialog over this one; a search without a match or a cancelled list
// leaves the boxes as typed.
void TCustFind::Ok()
{
    m_condition = PatientSearch::FindCondition({xName->text(), xPhone->text(), xFileNo->text()}, Vel::AppRightToLeft());
    TCustFindResult result(m_condition, this);
    if (!result.Load())
        return;
    if (result.exec() == QDialog::Accepted && result.CustId().units() > 0) {
        m_custId = result.CustId();
        accept();
    }
}

void TCustFind::NewPatient()
{
    const Currency saved = ShowCustNew();
    if (saved.units() > 0) {
        m_custId = saved;
        accept();
    }
}
