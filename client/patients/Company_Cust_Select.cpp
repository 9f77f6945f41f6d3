// The contracted-patient picker.
#include "client/patients/Company_Cust_Select.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/RemoteCallError.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/Company_Cust_Add.h"
#include "client/patients/Company_Cust_New.h"
#include "client/patients/PatientConditions.h"
#include "client/patients/PatientFileCalls.h"
#include "client/patients/PatientLists.h"
#include "client/patients/Select_Company.h"
#include "client/services/ContractCalls.h"
#include "client/services/ListFills.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Picks a patient linked to a contract class and answers his id, contract, class and card.
// Choosing a contract refills the class box; classState then turns the two choices into
// m_contractId and m_classId, and the searches and actions work from those ids. New and Add run
// their own dialogs and, when a patient comes back, reload the list and close the picker on his
// row. The answer sits in m_result, which Load and Close empty and answerRow fills. Load has to
// run before exec, because it fills the contract box.
const QString provider = QStringLiteral("Company_Cust_Select");

// The @ in MsgUnlink is a placeholder that DeletePatient replaces with the patient's name.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {TCompanyCustSelectForm::MsgInvoiced, QStringLiteral("لا يمكن حذف السجل لارتباطه ببيانات أخرى."),
         QStringLiteral("Can't delete record because it appears in another related data.")},
        {TCompanyCustSelectForm::MsgUnlink, QStringLiteral("محاولة حذف سجل المريض (@)."),
         QStringLiteral("Attempt to delete patient record (@).")},
    };
    return table;
}

} // namespace

// Today is held as a function and called at each use, so the date is taken anew for every load.
// m_source takes m_db's pointer, so the class must declare m_db first.
TCompanyCustSelectForm::TCompanyCustSelectForm(QWidget *parent)
    : QDialog(parent), Today([] { return TodayIntDate(); }), m_db(std::make_unique<ClientDataSet>()),
      m_source(std::make_unique<DataSource>(m_db.get()))
{
    setObjectName(QStringLiteral("CompanyCustSelectForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("Select Contracted Patient"));
    Fx->setCaption_a(QStringLiteral("اختيار مريض متعاقد"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    const auto caption = [this](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                    QString::fromUtf8(arabic));
    };
    auto *top = new QGridLayout;
    cbContract = new TqalLookupCombo(this);
    cbContract->setObjectName(QStringLiteral("cbContract"));
    cbClass = new TqalLookupCombo(this);
    cbClass->setObjectName(QStringLiteral("cbClass"));
    btnPick = NewBarButton(this, "btnPick", "...", "...", QKeyCombination(Qt::Key_F7));
    top->addWidget(caption("lbContract", "Contract :", "العقد :"), 0, 0);
    top->addWidget(cbContract, 0, 1);
    top->addWidget(btnPick, 0, 2);
    top->addWidget(caption("lbClass", "Class :", "الفئة :"), 0, 3);
    top->addWidget(cbClass, 0, 4);
    xName = PatientSearchBox(this, *top, "Name", "Patient name :", "اسم المريض :", 1, 0);
    xFamily = PatientSearchBox(this, *top, "Family", "Family :", "العائلة :", 1, 3);
    xPhone = PatientSearchBox(this, *top, "Phone", "Phone number :", "رقم الهاتف :", 2, 0);
    xFileNo = PatientSearchBox(this, *top, "FileNo", "File number :", "رقم الملف :", 2, 3);
    xFileNo->setDataEntry(TxDataEntry::DeInteger);
    layout->addLayout(top);

    btnFind = NewBarButton(this, "btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3));
    btnClear = NewBarButton(this, "btnClear", "Clear", "مسح", QKeyCombination(Qt::ControlModifier, Qt::Key_R));
    btnNew = NewBarButton(this, "btnNew", "New", "جديد", QKeyCombination(Qt::Key_F4));
    btnAdd = NewBarButton(this, "btnAdd", "Add", "اضافة", QKeyCombination(Qt::Key_F6));
    btnDelete = NewBarButton(this, "btnDelete", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    btnSelect = NewBarButton(this, "btnSelect", "Select", "اختيار", QKeyCombination(Qt::Key_Return));
    btnClose = NewBarButton(this, "btnClose", "Close", "اغلاق", QKeyCombination(Qt::Key_Escape));
    connect(btnPick, &TvelSpeedButton::Click, this, [this] { PickContract(); });
    // Only the button moves the focus to the grid. Find itself does not, since classState and
    // Clear call it too and the user may still be in the boxes.
    connect(btnFind, &TvelSpeedButton::Click, this, [this] {
        Find();
        G->setFocus();
    });
    connect(btnClear, &TvelSpeedButton::Click, this, [this] { Clear(); });
    connect(btnNew, &TvelSpeedButton::Click, this, [this] { NewPatient(); });
    connect(btnAdd, &TvelSpeedButton::Click, this, [this] { AddPatient(); });
    connect(btnDelete, &TvelSpeedButton::Click, this, [this] { DeletePatient(); });
    connect(btnSelect, &TvelSpeedButton::Click, this, [this] { Select(); });
    // SelectContractedPatient reads the result whatever exec answered, so m_result itself must be
    // emptied to say that no patient was chosen.
    connect(btnClose, &TvelSpeedButton::Click, this, [this] {
        m_result = {};
        reject();
    });
    auto *bar = new QHBoxLayout;
    for (TvelSpeedButton *b : {btnFind, btnClear, btnNew, btnAdd, btnDelete, btnSelect, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    G = NewPatientPickerGrid(this, *m_source, {"TypeName_a", "TypeName_e"}, [this] { Select(); });
    layout->addWidget(G, 1);
    layout->addWidget(PatientDetailStrip(this, *m_source, {nullptr, nullptr}, {"NatName_a", "NatName_e"}, true));

    // Both handlers query the server and can throw, and Qt does not support an exception leaving a
    // slot, hence the guard around each.
    connect(cbContract, &LookupComboBase::Change, this, [this] { RunGuarded([this] { ContractChanged(); }); });
    connect(cbClass, &LookupComboBase::Change, this, [this] { RunGuarded([this] { ClassChanged(); }); });
    Fx->Loaded();
    resize(760, 540);
}

TCompanyCustSelectForm::~TCompanyCustSelectForm()
{
    // The grid is deleted with the dialog's children, after the members are gone, so it must let
    // go of m_source first.
    G->SetDataSource(nullptr);
}

void TCompanyCustSelectForm::Load()
{
    m_result = {};
    ColorFormGrids(this);
    FillComboFromProvider(*cbContract, PatientConditions::ContractsInForceSql(WorkingRealDay(Today())),
                          QStringLiteral("Contract_id"), QStringLiteral("Contract_Name_e"),
                          QStringLiteral("Contract_Name_a"));
    cbContract->setData(QStringLiteral("-1"));
    load(); // with no contract and class: the deactivation, an empty list
    // Called directly, so the class box, the buttons and the ids are brought into line whether or
    // not setData gave a Change signal.
    ContractChanged();
}

void TCompanyCustSelectForm::ContractChanged()
{
    // Erasing the text by hand resets the stored value as well, so the contract chosen before does
    // not stay in force behind an empty box.
    if (cbContract->currentText().trimmed().isEmpty())
        cbContract->setData(QStringLiteral("-1"));
    // A blank contract becomes 0 and the class box is still refilled, with the classes of contract
    // 0, so the old contract's classes do not stay on offer.
    const int contract = cbContract->DataIsBlank() ? 0 : cbContract->Data().toInt();
    {
        // Emptying and refilling the class box must not run ClassChanged on
        // the way: clearing a chosen class re-entered it without end.
        const QSignalBlocker quiet(cbClass);
        cbClass->Clear();
        FillComboFromProvider(*cbClass, PatientConditions::ContractClassesSql(contract), QStringLiteral("Class_id"),
                              QStringLiteral("Name_e"), QStringLiteral("Name_a"));
        cbClass->setData(QStringLiteral("-1"));
    }
    // ClassChanged was held back during the refill, so the state is brought up to date once here,
    // when the class box is complete.
    classState();
}

void TCompanyCustSelectForm::ClassChanged()
{
    if (cbClass->currentText().trimmed().isEmpty())
        cbClass->setData(QStringLiteral("-1"));
    classState();
}

void TCompanyCustSelectForm::clearBoxes()
{
    for (TvelEdit *b : {xName, xFamily, xPhone, xFileNo})
        b->clear();
}

void TCompanyCustSelectForm::classState()
{
    // Both boxes must hold a choice; a contract alone leaves the list closed and the buttons
    // disabled.
    const bool chosen = !cbClass->DataIsBlank() && !cbContract->DataIsBlank();
    // Emptied on each change of choice, so a name typed for one class does not narrow the list of
    // the next.
    clearBoxes();
    // The list type is spelled out because the pointers are of different widget classes, from
    // which a bare braced list cannot deduce one type.
    for (QWidget *w : std::initializer_list<QWidget *>{xName, xFamily, xPhone, xFileNo, btnFind, btnClear, btnNew,
                                                       btnAdd, btnDelete, btnSelect, G})
        w->setEnabled(chosen);
    if (!chosen) {
        // With the ids at 0, Find, NewPatient and AddPatient return at once, and the closed
        // dataset stops Select and DeletePatient.
        m_contractId = 0;
        m_classId = 0;
        m_db->Close();
        return;
    }
    // Both ids are set before Find, which tests m_classId and whose query is built from the two.
    m_contractId = cbContract->Data().toInt();
    m_classId = cbClass->Data().toInt();
    Find();
}

void TCompanyCustSelectForm::load()
{
    // Contracts that ended or were stopped stop being active before each load.
    bool deactivated = false;
    // An exception and a false answer count alike as a failure. The user is told, but the list is
    // loaded all the same, so a failed deactivation does not block picking.
    try {
        deactivated = ContractCalls::DeactivateEndedContracts(Today());
    } catch (const std::exception &) {
    }
    if (!deactivated)
        ShowError(Vel::LangText(QStringLiteral("خطأ: تعذر تعطيل العقود المنتهية."),
                                QStringLiteral("Error: the contracts that ended could not be made inactive.")));
    const PickerSearch boxes{xName->text(), xFamily->text(), xPhone->text(), xFileNo->text(), std::nullopt};
    ClientDataSet *set = m_db.get();
    // The query takes the day converted by WorkingRealDay, as the contract list in Load does,
    // while the deactivation takes Today() unconverted; keep the two forms apart.
    OpenRemoteDataSet(set, provider,
                      PatientConditions::ContractedPatientsSql(m_contractId, m_classId, WorkingRealDay(Today()), boxes,
                                                               Vel::AppRightToLeft()));
    FormatPatientDates(*m_source);
}

void TCompanyCustSelectForm::Find()
{
    // Without a class there is nothing to search. Load calls load() directly to get past this
    // test, since the deactivation has to run before a class is chosen.
    if (m_classId == 0)
        return;
    load();
}

void TCompanyCustSelectForm::Clear()
{
    clearBoxes();
    Find();
}

void TCompanyCustSelectForm::PickContract()
{
    const int contract = SelectCompanyContract();
    // Leaving the contract dialog without a choice keeps the present contract, class and list.
    if (contract <= 0)
        return;
    cbContract->setData(QString::number(contract));
    ContractChanged();
}

// Closes the picker on a patient just linked. The list is read again because he was not in it
// before, and the callers empty the search boxes beforehand so that an old search cannot hide him.
// An id of 0 means the other dialog linked nobody, and the list is left as it was. If he is not
// found after the reload, for instance because the load excluded him, the picker stays open.
void TCompanyCustSelectForm::returnPatient(qint64 custId)
{
    if (custId <= 0)
        return;
    load();
    // Cust_id is a Currency field, so the integer id is turned back with fromUnits, the reverse of
    // the units() call in answerRow.
    if (m_db->Active() && m_db->Locate(QStringLiteral("Cust_id"), QVariant::fromValue(Currency::fromUnits(custId))))
        answerRow();
}

void TCompanyCustSelectForm::NewPatient()
{
    if (m_contractId == 0 || m_classId == 0)
        return;
    clearBoxes();
    qint64 cust = 0;
    QString card;
    // The answer is not needed: cust starts at 0 and stays 0 unless a patient was saved, and
    // returnPatient tests just that.
    NewCompanyCust(m_contractId, m_classId, cust, card);
    returnPatient(cust);
}

void TCompanyCustSelectForm::AddPatient()
{
    if (m_contractId == 0 || m_classId == 0)
        return;
    clearBoxes();
    qint64 cust = 0;
    QString card;
    // The true asks for a single link, so the dialog closes after the first one and there is one
    // patient to return.
    AddCompanyCust(m_contractId, m_classId, true, cust, card);
    returnPatient(cust);
}

void TCompanyCustSelectForm::DeletePatient()
{
    if (!m_db->Active() || m_db->IsEmpty())
        return;
    const qint64 cust = m_db->FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
    // Bills under this contract bar the unlinking before the question is asked. The server can
    // still refuse below, as a bill may be entered from another workstation in between.
    if (RemoteDCount(QStringLiteral("Bills_a"), PatientConditions::ContractPatientLinkCriteria(cust, m_contractId)) > 0)
        ShowErrorAbort(Fx->GetBiString(MsgInvoiced), G);
    QString question = Fx->GetBiString(MsgUnlink);
    // With a patient named Sami the English text becomes "Attempt to delete patient record
    // (Sami)."
    question.replace(QLatin1Char('@'), m_db->FieldByName(QStringLiteral("Cust_name")).AsString());
    if (!Sure(question, false))
        return;
    try {
        // The contract goes first here, while LinkPatient takes the patient first; both are
        // integers, so a swap would compile unnoticed.
        PatientFileCalls::UnlinkPatient(m_contractId, cust);
    } catch (const RemoteCallError &e) {
        // The server's in-use text gets the same message as the bill check above; other texts are
        // shown as they came.
        ShowErrorAbort(e.message() == patients::PatientInUseText() ? Fx->GetBiString(MsgInvoiced)
                                                                   : QStringLiteral("Error: ") + e.message(),
                       G);
    }
    load();
}

// Needs a current row, which both callers make sure of. The contract, class and card are read from
// that row, not from the boxes, and are copied before accept ends the dialog.
void TCompanyCustSelectForm::answerRow()
{
    m_result.custId = m_db->FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
    m_result.contractId = m_db->FieldByName(QStringLiteral("Contract_id")).AsInteger();
    m_result.classId = m_db->FieldByName(QStringLiteral("Contract_class_ID")).AsInteger();
    m_result.card = m_db->FieldByName(QStringLiteral("Contract_Card_ID")).AsString();
    accept();
}

void TCompanyCustSelectForm::Select()
{
    if (!m_db->Active() || m_db->IsEmpty())
        return;
    answerRow();
}

// The result is returned by value, since the picker and its dataset are gone when the function
// ends.
ContractedPatient SelectContractedPatient()
{
    TCompanyCustSelectForm picker(QApplication::activeWindow());
    picker.Load();
    picker.exec();
    return picker.Result();
}
