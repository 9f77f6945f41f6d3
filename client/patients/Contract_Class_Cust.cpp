// The patients of one class of a contract.
#include "Contract_Class_Cust.h"

#include "PatientLists.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/patients/PatientConditions.h"
#include "client/services/ContractCalls.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbText.h"
#include "toolkit/VelDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shows the patients of one contract class in a modal grid, with a strip of details that follows
// the grid's current row because both read m_db through m_source. ShowContractClassCust builds the
// form, calls Reload to fill it and only then runs it; the constructor just wires the controls.
// NewPatient and AddPatients hand the contract and class to a command run by name, DeletePatient
// calls the server itself, and after each of them the list is read again. The button handlers run
// inside RunGuarded, and the checks rely on ShowErrorAbort not returning.
const TxBiStrings &classCustStrings()
{
    static const TxBiStrings strings{
        {8, QStringLiteral("لا يمكن حذف السجل لأنه مرتبط ببيانات أخرى."),
         QStringLiteral("Can't delete record because it appears in another related data.")},
        {9, QStringLiteral("محاولة حذف سجل المريض (@)."), QStringLiteral("Attempt to delete patient record (@).")},
    };
    return strings;
}

} // namespace

TContractClassCustForm::TContractClassCustForm(int contractId, int classId, QWidget *parent)
    : QDialog(parent), m_contractId(contractId), m_classId(classId)
{
    setObjectName(QStringLiteral("ContractClassCustForm"));
    m_source.SetDataSet(&m_db);
    auto *layout = new QVBoxLayout(this);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    AddPatientColumns(*G, {"TypeName_a", "TypeName_e"});
    G->SetDataSource(&m_source);
    layout->addWidget(G, 1);
    layout->addWidget(detailStrip());
    const auto button = [this](const char *name, const char *english, const char *arabic, QKeyCombination key) {
        auto *b = Captioned<TvelBitBtn>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                        QString::fromUtf8(arabic));
        b->setHotKey(key);
        return b;
    };
    btnNew = button("btnNew", "New", "جديد", QKeyCombination(Qt::Key_F4));
    btnAdd = button("btnAdd", "Add", "إضافة", QKeyCombination(Qt::Key_F6));
    btnDelete = button("btnDelete", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    btnRefresh = button("btnRefresh", "Refresh", "تحديث", QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    btnClose = button("btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape));
    // The company patients' forms join when they are registered.
    btnNew->setVisible(CommandRegistered(QStringLiteral("NewCompanyCust")));
    btnNew->setEnabled(btnNew->isVisible());
    btnAdd->setVisible(CommandRegistered(QStringLiteral("AddCompanyCust")));
    btnAdd->setEnabled(btnAdd->isVisible());
    layout->addLayout(TrailingButtons({btnNew, btnAdd, btnDelete, btnRefresh, btnClose}));

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("Class patients"));
    Fx->setCaption_a(QStringLiteral("مرضى الفئة"));
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(classCustStrings());
    connect(btnNew, &TvelBitBtn::Click, this, [this] { RunGuarded([this] { NewPatient(); }); });
    connect(btnAdd, &TvelBitBtn::Click, this, [this] { RunGuarded([this] { AddPatients(); }); });
    connect(btnDelete, &TvelBitBtn::Click, this, [this] { RunGuarded([this] { DeletePatient(); }); });
    connect(btnRefresh, &TvelBitBtn::Click, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(btnClose, &TvelBitBtn::Click, this, &QDialog::accept);
    resize(640, 420);
    Fx->Loaded();
}

TContractClassCustForm::~TContractClassCustForm()
{
    // The grid and the detail texts are child widgets, which the QObject base destroys only after
    // the members m_db and m_source are gone. They are therefore detached here, while the source
    // still exists. The texts have no member pointers and are found by their type, so a detail
    // added to the strip is covered as well.
    G->SetDataSource(nullptr);
    for (TveldbText *value : findChildren<TveldbText *>())
        value->setDataSource(nullptr);
}

QWidget *TContractClassCustForm::detailStrip()
{
    auto *strip = new QWidget(this);
    auto *grid = new QGridLayout(strip);
    const struct
    {
        // Each row gives one label and one bound value. Fields that don't depend on the language
        // name the same column twice; the nationality has one column for each language.
        const char *name, *english, *arabic, *fieldA, *fieldE;
    } details[] = {
        {"Reg_date", "Registration :", "تاريخ التسجيل :", "Reg_date", "Reg_date"},
        {"Birth_date", "Birth date :", "تاريخ الميلاد :", "Birth_date", "Birth_date"},
        {"Nationality", "Nationality :", "الجنسية :", "NatName_a", "NatName_e"},
        {"Contract_Card_Id", "Contract card ID:", "رقم بطاقة التعاقد:", "Contract_Card_Id", "Contract_Card_Id"},
    };
    int column = 0;
    for (const auto &d : details) {
        grid->addWidget(Captioned<TvelLabel>(strip, QStringLiteral("lb") + QLatin1String(d.name),
                                             QString::fromUtf8(d.english), QString::fromUtf8(d.arabic)),
                        0, column);
        auto *value = new TveldbText(strip);
        value->setObjectName(QStringLiteral("x") + QLatin1String(d.name));
        value->setDataSource(&m_source);
        value->setDataField_a(QString::fromLatin1(d.fieldA));
        value->setDataField_e(QString::fromLatin1(d.fieldE));
        value->setMinimumWidth(80);
        grid->addWidget(value, 0, column + 1);
        // A label and its value take two grid columns, so the first pair stands in 0 and 1, the
        // second in 2 and 3, and the fourth ends in 7.
        column += 2;
    }
    return strip;
}

void TContractClassCustForm::Reload()
{
    // The current patient has to be noted before the query replaces the rows. Currency(), which is
    // zero, stands for no patient, so a first load or an empty list skips the search afterwards.
    const Currency current =
        m_db.Active() && !m_db.IsEmpty() ? m_db.FieldByName(QStringLiteral("Cust_id")).AsCurrency() : Currency();
    ColorFormGrids(this);
    ClientDataSet *set = &m_db;
    OpenRemoteDataSet(set, QStringLiteral("Contract_Class_Cust_Select"),
                      PatientConditions::ClassPatientsSql(m_contractId, m_classId));
    FormatPatientDates(m_source);
    // If the patient is no longer in the class, for instance after a delete, Locate finds no row
    // and its answer is not needed.
    if (m_db.Active() && current != Currency())
        m_db.Locate(QStringLiteral("Cust_id"), QVariant::fromValue(current));
}

void TContractClassCustForm::runCompanyCommand(const QString &name)
{
    // The contract comes first and the class second: contract 12 and class 3 are passed as "12|3".
    // The list is read again whatever the command did, so it shows what was saved by the time
    // RunCommand returned.
    RunCommand(name, QStringLiteral("%1|%2").arg(m_contractId).arg(m_classId));
    Reload();
    G->setFocus();
}

void TContractClassCustForm::NewPatient()
{
    runCompanyCommand(QStringLiteral("NewCompanyCust"));
}

void TContractClassCustForm::AddPatients()
{
    runCompanyCommand(QStringLiteral("AddCompanyCust"));
}

void TContractClassCustForm::DeletePatient()
{
    if (!m_db.Active() || m_db.IsEmpty())
        return;
    // The right is tested before anything is asked of the server about the patient, and a user
    // without it never sees the question.
    if (!HasPermission(QStringLiteral("List_Company_Classes"), u"Delete"))
        ShowErrorAbort(NoPermissionText(), G);
    const Currency cust = m_db.FieldByName(QStringLiteral("Cust_id")).AsCurrency();
    const QString criteria = PatientConditions::ClassPatientBillsCriteria(cust.units(), m_contractId);
    // Invoices are counted before the question, so the user is not asked to confirm a removal that
    // would then be refused.
    if (RemoteDCount(QStringLiteral("Bills_a"), criteria) > 0)
        ShowErrorAbort(Fx->GetBiString(8), G);
    const QString name = m_db.FieldByName(QStringLiteral("Cust_name")).AsString();
    // The name takes the place of the @ in message 9, so a patient named X is asked about as
    // "Attempt to delete patient record (X)."
    if (!Sure(Fx->GetBiString(9).replace(QLatin1Char('@'), name), false))
        return;
    try {
        ContractCalls::RemoveClassPatient(m_contractId, cust);
    } catch (const RemoteCallError &e) {
        // The server can still refuse after the count above, for example when an invoice was added
        // in between. That refusal is known only by its exact English text, so a change of wording
        // on either side would turn the translated message 8 into the plain "Error: " form. The
        // list is not read again after a failure.
        ShowError(e.message() == QLatin1String("Can't delete record because it appears in another related data.")
                      ? Fx->GetBiString(8)
                      : QStringLiteral("Error: ") + e.message(),
                  G);
        return;
    }
    Reload();
}

void ShowContractClassCust(int contractId, int classId)
{
    TContractClassCustForm form(contractId, classId, QApplication::activeWindow());
    // Filled before exec, so the window appears with its rows. This call is outside RunGuarded,
    // and an exception from it goes to the caller with no window shown.
    form.Reload();
    form.exec();
}
