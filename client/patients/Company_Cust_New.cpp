// The new company patient form.
#include "client/patients/Company_Cust_New.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/patients/Cust_New.h"
#include "client/patients/PatientConditions.h"
#include "client/patients/PatientFile.h"
#include "client/patients/PatientFileCalls.h"
#include "client/services/ListFills.h"
#include "client/services/NameListSql.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/TveldbText.h"
#include "toolkit/VelDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// Enters or edits a patient together with his card under one contract class. PatientFile holds the
// dataset and the common boxes, and the form gives it three hooks: one numbers a fresh row, one
// copies the name before the checks, one sends row, link and card to the server. Open or
// OpenPatient first runs prepare, then brings the row, and has to succeed before exec. The card
// lives outside the dataset, so m_savedCard carries its last saved value, both for Cancel and for
// the caller.
const QString screenKey = QStringLiteral("Company_Cust_New");

// PatientFile is handed the same Fx, so the common patient messages go in first; MsgCardTaken must
// keep a number that none of them uses.
TxBiStrings companyStrings()
{
    TxBiStrings strings;
    strings.Assign(PatientFile::Strings());
    strings.Add(TCompanyCustNewForm::MsgCardTaken, QStringLiteral("رقم البطاقة الطبية مكرر."),
                QStringLiteral("Duplicated medical card no."));
    return strings;
}

} // namespace

// Fx has to exist before PatientFile, which receives it, and the hooks are set before a row can be
// opened. They capture this, which is sound because the form owns m_file and so outlives them.
TCompanyCustNewForm::TCompanyCustNewForm(int contractId, int classId, QWidget *parent)
    : QDialog(parent), m_contractId(contractId), m_classId(classId)
{
    setObjectName(QStringLiteral("CompanyCustNewForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(companyStrings());
    Fx->setCaption_e(QStringLiteral("Company patient details"));
    Fx->setCaption_a(QStringLiteral("بيانات مرضى تعاقد"));
    m_file = std::make_unique<PatientFile>(this, Fx, PatientForm::NewPatient, screenKey, screenKey);
    m_file->OnNewRecord = [this](ClientDataSet &ds) {
        StartNewPatientNumbers(*m_file, ds);
        // A fresh row has no saved card, so a later Cancel puts back an empty box, not the card of
        // the patient before.
        m_savedCard.clear();
    };
    // One name: the Arabic one, copied into the English one; a saved
    // patient's English name, which the form does not show, is kept.
    m_file->BeforeChecks = [this] {
        Field &english = m_file->field("Cust_name_e");
        // m_existing is read when the hook runs, so OpenPatient can set it after construction. A
        // saved English name of "Sami" survives an edit of the Arabic one; a name of spaces trims
        // to empty and is replaced.
        if (!m_existing || english.AsString().trimmed().isEmpty())
            english.SetAsString(m_file->field("Cust_name").AsString());
    };
    // A card another patient of the contract holds is the server's refusal
    // (shown as message 9, on the card box).
    m_file->SaveOnServer = [this](const patients::PatientRecord &record, patients::FileNumbering) {
        // Failure has two ways out: a taken card is shown here, on its box, and leaves by
        // ShowErrorAbort, while any other server text goes back in answer.error for PatientFile to
        // deal with. The numbering argument is not used.
        PatientSaveAnswer answer;
        try {
            const PatientFileCalls::Saved saved =
                PatientFileCalls::SaveCompanyPatient(record, m_contractId, m_classId, xContract_Card->text());
            answer.custId = saved.custId;
            answer.fileId = saved.fileId;
            // Set only after the call has returned, so a refused save leaves the earlier card for
            // CancelPatient to restore.
            m_savedCard = xContract_Card->text().trimmed();
        } catch (const RemoteCallError &e) {
            if (e.message() == patients::CardTakenText())
                ShowErrorAbort(Fx->GetBiString(MsgCardTaken), xContract_Card);
            answer.error = e.message();
        }
        return answer;
    };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    layout->addLayout(m_file->MakeToolbar(QKeyCombination(Qt::Key_Return)));
    connect(m_file->btnSave, &TveldbSpeedButton::Click, this, [this] { Save(); });
    connect(m_file->btnCancel, &TveldbSpeedButton::Click, this, [this] { CancelPatient(); });
    connect(m_file->btnClose, &TvelSpeedButton::Click, this, [this] { ClosePatient(); });

    auto *grid = new QGridLayout;
    const auto label = [this](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                    QString::fromUtf8(arabic));
    };
    // Both name labels start without text; prepare looks the names up once the ids are known to be
    // wanted.
    lbContract = Captioned<TvelLabel>(this, QStringLiteral("lbContract"), QString(), QString());
    lbClass = Captioned<TvelLabel>(this, QStringLiteral("lbClass"), QString(), QString());
    grid->addWidget(label("lbContractCaption", "Contract :", "العقد :"), 0, 0);
    grid->addWidget(lbContract, 0, 1, 1, 3);
    grid->addWidget(label("lbClassCaption", "Class :", "الفئة :"), 1, 0);
    grid->addWidget(lbClass, 1, 1, 1, 3);
    // Contract and class take grid rows 0 and 1, the number boxes start at row 2 and the details
    // at row 4. AddDetails answers the row where the card line goes, so added details push the
    // card down.
    AddNewPatientNumberBoxes(this, *m_file, grid, 2, xFile_type, lbCust_id);
    const int row = m_file->AddDetails(grid, 4);
    // The card of the contract, not a column of the patient's row.
    xContract_Card = new TvelEdit(this);
    xContract_Card->setObjectName(QStringLiteral("xContract_Card"));
    xContract_Card->setMaxLength(20);
    grid->addWidget(label("lbContract_Card", "Medical card No. :", "رقم البطاقة الطبية :"), row, 0);
    grid->addWidget(xContract_Card, row, 1, 1, 3);
    // The card is no dataset field, so typing in it must start the edit itself; otherwise a change
    // of the card alone would leave the row in Browse with nothing to post. textEdited comes from
    // the user's typing and not from setText, so filling or restoring the box starts no edit.
    connect(xContract_Card, &QLineEdit::textEdited, this, [this] {
        if (db().Active() && db().State() == DataSetState::Browse)
            RunGuarded([this] { db().Edit(); });
    });
    // No English name, age, class or patient card here.
    for (const char *hidden : {"lbCust_name_e", "xCust_name_e", "lbCust_Age", "xCust_Age", "lbClass_id", "xClass_id",
                               "lbCard_id", "xCard_id"}) {
        // The boxes are found by object name, so a renamed one would show again without an error;
        // a name that is not found is passed over.
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(hidden)))
            w->hide();
    }
    layout->addLayout(grid);

    Fx->setOnActivate([this](QObject *) {
        if (db().Active())
            m_file->xCust_name->setFocus();
    });
    Fx->Loaded();
    // Measured after the hiding above, since a layout gives hidden widgets no room. The width is
    // at least 560: a hint of 480 by 600 becomes 560 by 600.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
}

// Defined here because the header only forward-declares PatientFile, and unique_ptr needs the full
// type to delete it.
TCompanyCustNewForm::~TCompanyCustNewForm() = default;

ClientDataSet &TCompanyCustNewForm::db() const
{
    return m_file->db();
}

qint64 TCompanyCustNewForm::SavedCustId() const
{
    return m_file->SavedCustId();
}

void TCompanyCustNewForm::prepare()
{
    const QString contract = PatientConditions::ContractRowCriteria(m_contractId);
    lbContract->setCaption_a(
        RemoteDLookup(QStringLiteral("company_Contracts"), QStringLiteral("Contract_name_a"), contract).toString());
    lbContract->setCaption_e(
        RemoteDLookup(QStringLiteral("company_Contracts"), QStringLiteral("Contract_name_e"), contract).toString());
    const QString cls = PatientConditions::ContractClassRowCriteria(m_contractId, m_classId);
    lbClass->setCaption_a(RemoteDLookup(QStringLiteral("Contract_Classes"), QStringLiteral("name_a"), cls).toString());
    lbClass->setCaption_e(RemoteDLookup(QStringLiteral("Contract_Classes"), QStringLiteral("name_e"), cls).toString());
    // Emptied before the row is read; OpenPatient puts the saved card in afterwards, so this order
    // matters.
    xContract_Card->clear();
    FillDropListFromProvider(*xFile_type, ItemNamesSql(QStringLiteral("FileTypes")), QStringLiteral("Item_id"),
                             QStringLiteral("NameE"), QStringLiteral("NameA"));
    m_file->FillLists();
    // No answer is looked at, so a missing right can stop the opening only by an exception. That
    // is why both callers run prepare inside their try.
    CheckOpen(screenKey);
}

bool TCompanyCustNewForm::Open()
{
    try {
        prepare();
        if (!m_file->OpenPatient(0))
            return false;
        // Append needs the dataset that OpenPatient(0) has just opened; it starts the row that the
        // OnNewRecord hook numbers.
        db().Append();
    } catch (const SilentAbort &) {
        // Caught ahead of std::exception, so an abort whose reason is already on screen brings no
        // second message.
        return false;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("TCompanyCustNewForm: ") + QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

bool TCompanyCustNewForm::OpenPatient(qint64 custId)
{
    try {
        prepare();
        // An opening that succeeds but brings no row means there is no such patient, and counts as
        // a failure.
        if (!m_file->OpenPatient(custId) || db().IsEmpty())
            return false;
        m_existing = true;
        const QString link = PatientConditions::ContractPatientLinkCriteria(custId, m_contractId);
        // The link is counted first, so the card is looked up only when a link row exists; without
        // one m_savedCard stays empty and the box is blank.
        if (RemoteDCount(QStringLiteral("Customer_Contracts"), link) > 0)
            m_savedCard = RemoteDLookup(QStringLiteral("Customer_Contracts"), QStringLiteral("Contract_Card_id"), link)
                              .toString()
                              .trimmed();
        xContract_Card->setText(m_savedCard);
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("TCompanyCustNewForm: ") + QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void TCompanyCustNewForm::Save()
{
    // If Post leaves by an exception, accept is not reached and the form stays open with what was
    // typed.
    db().Post();
    accept();
}

void TCompanyCustNewForm::CancelPatient()
{
    db().Cancel();
    xContract_Card->setText(m_savedCard);
    // Dropping a new patient leaves no row, so the form closes; a saved patient's row is still
    // there, and the form stays on it.
    if (db().IsEmpty())
        reject();
}

void TCompanyCustNewForm::ClosePatient()
{
    m_file->CloseNewPatientForm(*this);
}

bool EditCompanyCust(int contractId, int classId, qint64 custId)
{
    if (contractId == 0 || classId == 0 || custId <= 0)
        return false;
    TCompanyCustNewForm form(contractId, classId, QApplication::activeWindow());
    if (!form.OpenPatient(custId))
        return false;
    form.exec();
    // The saved id decides, not the result of exec, so a form closed without a save answers false.
    return form.SavedCustId() > 0;
}

bool NewCompanyCust(int contractId, int classId, qint64 &custId, QString &card)
{
    if (contractId == 0 || classId == 0)
        return false;
    // Reset only after the zero check: a false answer leaves the caller's values alone, and from
    // here on an old patient or card cannot be mistaken for a new one.
    custId = 0;
    card.clear();
    TCompanyCustNewForm form(contractId, classId, QApplication::activeWindow());
    if (!form.Open())
        return true;
    form.exec();
    custId = form.SavedCustId();
    card = custId > 0 ? form.SavedCard() : QString();
    return true;
}
