// The link dialog of company patients.
#include "client/patients/Company_Cust_Add.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/RemoteCallError.h"
#include "client/patients/PatientConditions.h"
#include "client/patients/PatientFileCalls.h"
#include "client/patients/PatientLists.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Links an existing patient to one class of a contract. Each search builds a query from the
// contract and the search boxes and opens it into the one dataset that the grid and the detail
// strip share; the row current there is the one Add sends to the server. A refusal leaves the
// dialog open, while a success is kept in m_custId and m_card, which AddCompanyCust reads after
// exec returns. The constructor opens no data, so Load has to run before the dialog is shown.
const QString provider = QStringLiteral("Company_Cust_Add");

// Built once, on the first call, and keyed by the Message values that Add looks up; a new message
// needs an entry in the enum and one here.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {TCompanyCustAdd::MsgCardTaken, QStringLiteral("رقم بطاقة العقد مكرر."),
         QStringLiteral("Contract card id is duplicated.")},
        {TCompanyCustAdd::MsgAlreadyLinked, QStringLiteral("هذا المريض يتبع هذه الشركة مسبقا."),
         QStringLiteral("This patient already following this company.")},
    };
    return table;
}

} // namespace

// Members initialise in the order the class declares them, so m_db must stay declared above
// m_source, which takes its pointer here.
TCompanyCustAdd::TCompanyCustAdd(int contractId, int classId, bool single, QWidget *parent)
    : QDialog(parent), m_contractId(contractId), m_classId(classId), m_single(single),
      m_db(std::make_unique<ClientDataSet>()), m_source(std::make_unique<DataSource>(m_db.get()))
{
    setObjectName(QStringLiteral("CompanyCustAdd"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(strings());
    // Both captions are set before the caption panel is built, because the panel is given them as
    // read back from Fx.
    Fx->setCaption_e(QStringLiteral("Add Company Contracted Patients "));
    Fx->setCaption_a(QStringLiteral("اضافة مرضى متعاقدين لشركة "));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    auto *search = new QGridLayout;
    xName = PatientSearchBox(this, *search, "Name", "Patient name :", "اسم المريض :", 0, 0);
    xPhone = PatientSearchBox(this, *search, "Phone", "Phone number :", "رقم الهاتف :", 0, 2);
    xFileNo = PatientSearchBox(this, *search, "FileNo", "File number :", "رقم الملف :", 1, 0);
    xFileNo->setDataEntry(TxDataEntry::DeInteger);
    xCard = PatientSearchBox(this, *search, "Card", "Medical card No. :", "رقم البطاقة الطبية :", 1, 2);
    xCard->setMaxLength(20);
    layout->addLayout(search);

    btnFind = NewBarButton(this, "btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3));
    btnClear = NewBarButton(this, "btnClear", "Clear", "مسح", QKeyCombination(Qt::ControlModifier, Qt::Key_R));
    btnAdd = NewBarButton(this, "btnAdd", "Add", "اضافة", QKeyCombination(Qt::Key_Return));
    btnClose = NewBarButton(this, "btnClose", "Close", "اغلاق", QKeyCombination(Qt::Key_Escape));
    connect(btnFind, &TvelSpeedButton::Click, this, [this] { Find(); });
    connect(btnClear, &TvelSpeedButton::Click, this, [this] { Clear(); });
    connect(btnAdd, &TvelSpeedButton::Click, this, [this] { Add(); });
    connect(btnClose, &TvelSpeedButton::Click, this, [this] { accept(); });
    auto *bar = new QHBoxLayout;
    for (TvelSpeedButton *b : {btnFind, btnClear, btnAdd, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    G = NewPatientPickerGrid(this, *m_source, {"TypeName_a", "TypeName_e"}, [this] { Add(); });
    layout->addWidget(G, 1);
    layout->addWidget(PatientDetailStrip(this, *m_source, {nullptr, nullptr}, {"NatName_a", "NatName_e"}));
    // Another row: the card typed belongs to the row left.
    m_db->AfterScroll = [this](ClientDataSet &) { xCard->clear(); };
    Fx->Loaded();
    resize(680, 520);
}

TCompanyCustAdd::~TCompanyCustAdd()
{
    // Members are destroyed before the QDialog base deletes its child widgets, so the grid would
    // outlive m_source; it is detached while the source still exists.
    G->SetDataSource(nullptr);
}

void TCompanyCustAdd::open(const QString &sql)
{
    ClientDataSet *set = m_db.get();
    OpenRemoteDataSet(set, provider, sql);
    FormatPatientDates(*m_source);
}

void TCompanyCustAdd::Load()
{
    ColorFormGrids(this);
    open(PatientConditions::LinkCandidatesSql(m_contractId, {}, Vel::AppRightToLeft()));
}

void TCompanyCustAdd::Find()
{
    // The fields go by position: the empty second one is the family name, which has no box in this
    // dialog. The card box takes no part in the search.
    const PickerSearch boxes{xName->text(), QString(), xPhone->text(), xFileNo->text(), std::nullopt};
    open(PatientConditions::LinkCandidatesSql(m_contractId, boxes, Vel::AppRightToLeft()));
}

void TCompanyCustAdd::Clear()
{
    for (TvelEdit *b : {xName, xPhone, xFileNo})
        b->clear();
    Find();
}

void TCompanyCustAdd::Add()
{
    if (!m_db->Active() || m_db->IsEmpty())
        return;
    // The id arrives as a Currency field; units() takes its whole 64-bit integer, with no passage
    // through a decimal amount.
    const qint64 cust = m_db->FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
    const QString card = xCard->text().trimmed();
    // A taken card and a patient already linked are the server's refusals;
    // the dialog answers the last patient it did link.
    try {
        PatientFileCalls::LinkPatient(cust, m_contractId, m_classId, card);
    } catch (const RemoteCallError &e) {
        // The server's refusals are told apart by their exact text. The code relies on
        // ShowErrorAbort leaving by an exception: if it returned, a second message would follow
        // and m_custId would be set for a refused link.
        if (e.message() == patients::CardTakenText())
            ShowErrorAbort(Fx->GetBiString(MsgCardTaken), xCard);
        if (e.message() == patients::AlreadyLinkedText())
            ShowErrorAbort(Fx->GetBiString(MsgAlreadyLinked), G);
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    // Reached only once the server has accepted the link: if patient 501 is linked and 502 is then
    // refused, the dialog still answers 501.
    m_custId = cust;
    m_card = card;
    if (m_single) {
        accept();
        return;
    }
    // The list is not reread here, so the patient just linked stays in it until the next Find or
    // Clear.
    xCard->clear();
}

// On a false answer custId and card keep the caller's values, so a caller that ignores the answer
// must preset them, as TCompanyCustSelectForm::AddPatient does with 0.
bool AddCompanyCust(int contractId, int classId, bool single, qint64 &custId, QString &card)
{
    if (contractId == 0 || classId == 0)
        return false;
    TCompanyCustAdd dialog(contractId, classId, single, QApplication::activeWindow());
    dialog.Load();
    dialog.exec();
    custId = dialog.CustId();
    card = dialog.Card();
    return true;
}
