// The dental laboratory transactions' window.
#include "client/diagnostics/Dental_Trans.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/DentalLabCalls.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/diagnostics/TeethTransactionRules.h"
#include "client/diagnostics/ToothPictures.h"
#include "client/patients/Cust_Select.h"
#include "client/services/ListFills.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

using namespace diagnostics;
using namespace TeethTransactionRules;

namespace {

// Runs the window for laboratory transactions on a local dataset whose changes go to the server
// one at a time. The constructor binds the controls to m_ds and then sets the events; Open fills
// the drop lists and loads the rows. A save or delete is sent to the server from the dataset's
// Before event, and an exception there stops the local change, so the local rows follow only after
// the server has agreed. The After events then merge the change log. Patient names and tooth
// pictures are looked up separately for the record at hand.
const QString screenKey = QStringLiteral("Dental_Trans");

// Drops the typed keys a box's filter does not take.
class KeyFilterObject : public QObject
{
public:
    KeyFilterObject(KeyFilter filter, QObject *parent) : QObject(parent), m_filter(filter) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Combinations with Ctrl or Alt pass unfiltered, so a shortcut such as Ctrl+F12 for Cancel
        // still works while the cursor is in a filtered box.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // True tells Qt that the event is dealt with, so the box never sees a refused key.
        return !KeyAccepted(m_filter, key->text());
    }

private:
    KeyFilter m_filter;
};

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

const TxBiStrings &TTeethTransactions::Strings()
{
    // The refusals take their wording from the shared diagnostics texts in both languages, so this
    // screen has no second copy of them to keep in step.
    const auto refusal = [](DiagnosticsRefusal r, bool arabic) { return DiagnosticsRefusalText(r, arabic); };
    static const TxBiStrings strings{
        {MsgToothMissing, refusal(DiagnosticsRefusal::DentalToothMissing, true),
         refusal(DiagnosticsRefusal::DentalToothMissing, false)},
        {MsgPatientMissing, refusal(DiagnosticsRefusal::DentalPatientMissing, true),
         refusal(DiagnosticsRefusal::DentalPatientMissing, false)},
        {MsgLabMissing, refusal(DiagnosticsRefusal::DentalLabMissing, true),
         refusal(DiagnosticsRefusal::DentalLabMissing, false)},
        {MsgDoctorMissing, refusal(DiagnosticsRefusal::DentalDoctorMissing, true),
         refusal(DiagnosticsRefusal::DentalDoctorMissing, false)},
        {MsgTechnicianMissing, refusal(DiagnosticsRefusal::DentalTechnicianMissing, true),
         refusal(DiagnosticsRefusal::DentalTechnicianMissing, false)},
        {MsgDeleteQuestion, QStringLiteral("سيتم حذف هذا السجل."), QStringLiteral("This record will be deleted.")},
        CloseQuestionItem(MsgCloseQuestion),
    };
    return strings;
}

TTeethTransactions::TTeethTransactions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TeethTransactions"));
    m_db.SetName(QStringLiteral("Q1"));
    m_ds.SetDataSet(&m_db);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(Strings());
    Fx->setCaption_e(QStringLiteral("Teeth transactions"));
    Fx->setCaption_a(QStringLiteral("اجراءات الاسنان"));
    build();
    // The events come after build, because the data-change handler uses xCustName and imgTooth,
    // which build creates.
    hookEvents();
    resize(780, 470);
}

// C++ destroys the members m_ds and m_db before QWidget's destructor deletes the child controls,
// so without the detaching the controls would outlive the data source they point to. The handler
// is cleared first so that nothing during the detaching can call showPicture.
TTeethTransactions::~TTeethTransactions()
{
    // The controls let go of the data source before it goes.
    m_ds.OnDataChange = nullptr;
    DetachDataControls(this);
}

void TTeethTransactions::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(CaptionPanel(this, QStringLiteral("Teeth transactions"), QStringLiteral("اجراءات الاسنان")));

    auto *bar = new QHBoxLayout;
    // Each button carries its own enabling state: moving, adding and deleting need a dataset that
    // is browsing, Save and Cancel one that is being edited, so the two groups are not enabled
    // together.
    const auto button = [&](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabic,
                            TxActionType action, TxEnabledWhenType when, QKeyCombination key) {
        b = NewDataActionButton(this, m_ds, name, english, arabic, action, when, key);
        bar->addWidget(b);
    };
    button(btnPrior, "btnPrior", "Perior", "السابق", TxActionType::atPrior, TxEnabledWhenType::txBrowsingNotEmpty,
           QKeyCombination(Qt::Key_PageUp));
    button(btnNext, "btnNext", "Next", "التالي", TxActionType::atNext, TxEnabledWhenType::txBrowsingNotEmpty,
           QKeyCombination(Qt::Key_PageDown));
    button(btnAdd, "btnAdd", "Add", "إضافة", TxActionType::atAdd, TxEnabledWhenType::txBrowsing,
           QKeyCombination(Qt::Key_F4));
    button(btnDelete, "btnDelete", "Delete", "حذف", TxActionType::atDelete, TxEnabledWhenType::txBrowsingNotEmpty,
           QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    button(btnSave, "btnSave", "Save", "حفظ", TxActionType::atSave, TxEnabledWhenType::txEditing,
           QKeyCombination(Qt::Key_F12));
    button(btnCancel, "btnCancel", "Cancel", "إلغاء", TxActionType::atCancel, TxEnabledWhenType::txEditing,
           QKeyCombination(Qt::ControlModifier, Qt::Key_F12));
    btnClose = NewCloseButton(this);
    bar->addWidget(btnClose);
    bar->addStretch();
    layout->addLayout(bar);

    const auto label = [this](const char *name, const char *english, const char *arabic) {
        // The captions are decoded as UTF-8 because they hold Arabic; object and column names are
        // plain Latin and go through field().
        return Captioned<TvelLabel>(this, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    const auto edit = [this](TveldbEdit *&e, const char *name, const char *column, bool readOnly) {
        e = NewRecordEdit(this, m_ds, name, column, readOnly, 110);
    };
    const auto list = [this](TveldbFixedDropList *&l, const char *name, const char *column) {
        l = new TveldbFixedDropList(this);
        l->setObjectName(field(name));
        l->setDataSource(&m_ds);
        l->setDataField(field(column));
        l->setFixedWidth(230);
    };
    const auto picker = [this](TvelSpeedButton *&b, const char *name) { b = NewPickerButton(this, name); };
    // Read-only, because the number is given by the server and written back in beforePost.
    edit(xTrans_Id, "xTrans_Id", "Trans_Id", true);
    list(cbLab, "cbLab", "Lab_ID");
    list(cbDoctor, "cbDoctor", "Ref_doctor_ID");
    list(cbTechn, "cbTechn", "Techn_Id");
    list(cbTooth, "cbTooth", "Tooth_id");
    edit(xTrans_date, "xTrans_date", "Trans_date", false);
    edit(xTrans_Time, "xTrans_Time", "Trans_Time", false);
    edit(xCost, "xCost", "Cost", false);
    // Read-only, because CustName is calculated; the patient is changed through btnPatient, which
    // sets Cust_ID.
    edit(xCustName, "xCustName", "CustName", true);
    picker(btnDate, "btnDate");
    picker(btnPatient, "btnPatient");
    xRemarks = new TDbMemo(this);
    xRemarks->setObjectName(QStringLiteral("xRemarks"));
    xRemarks->setDataSource(&m_ds);
    xRemarks->setDataField(QStringLiteral("Remarks"));
    imgTooth = new QLabel(this);
    imgTooth->setObjectName(QStringLiteral("imgTooth"));
    imgTooth->setFixedSize(180, 180);
    imgTooth->setFrameShape(QFrame::StyledPanel);
    // The picture is stretched to the fixed 180 by 180 square, whatever its own proportions are.
    imgTooth->setScaledContents(true);
    // The window is the parent of the filters and deletes them; installEventFilter takes no
    // ownership.
    xCost->installEventFilter(new KeyFilterObject(KeyFilter::Cost, this));
    xTrans_Time->installEventFilter(new KeyFilterObject(KeyFilter::Time, this));
    xTrans_date->installEventFilter(new KeyFilterObject(KeyFilter::Date, this));

    auto *grid = new QGridLayout;
    grid->addWidget(label("lbTrans_Id", "Trans ID :", "رقم الاجراء :"), 0, 0);
    grid->addWidget(xTrans_Id, 0, 1);
    grid->addWidget(label("lbTooth", "Teeth Id :", "رقم السن :"), 0, 2);
    grid->addWidget(cbTooth, 0, 3);
    grid->addWidget(label("lbCustName", "Patient name :", "اسم المريض :"), 1, 0);
    grid->addLayout(BoxWithButton(xCustName, btnPatient), 1, 1, 1, 3);
    grid->addWidget(label("lbLab", "Lab Name :", "اسم المعمل :"), 2, 0);
    grid->addWidget(cbLab, 2, 1);
    grid->addWidget(label("lbDoctor", "Doctor name :", "اسم الطبيب :"), 2, 2);
    grid->addWidget(cbDoctor, 2, 3);
    grid->addWidget(label("lbTechn", "Technical :", "الفني :"), 3, 0);
    grid->addWidget(cbTechn, 3, 1);
    grid->addWidget(label("lbCost", "Cost :", "التكلفة :"), 3, 2);
    grid->addWidget(xCost, 3, 3);
    grid->addWidget(label("lbTrans_date", "Trans date :", "التاريخ :"), 4, 0);
    grid->addLayout(BoxWithButton(xTrans_date, btnDate), 4, 1);
    grid->addWidget(label("lbTrans_Time", "Trans Time :", "الوقت :"), 4, 2);
    grid->addWidget(xTrans_Time, 4, 3);
    grid->addWidget(label("lbRemarks", "Remarks :", "ملاحظات :"), 5, 0, Qt::AlignTop);
    grid->addWidget(xRemarks, 5, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);

    auto *body = new QHBoxLayout;
    body->addLayout(grid, 1);
    body->addWidget(imgTooth, 0, Qt::AlignTop);
    layout->addLayout(body, 1);

    connect(btnPatient, &TvelSpeedButton::Click, this, [this] {
        const Currency chosen = SelectPatient();
        // Zero or less means that no patient was chosen, and the record is then not even put into
        // edit state.
        if (chosen > Currency())
            RunGuarded([&] { SetPatient(chosen.units()); });
    });
    connect(btnDate, &TvelSpeedButton::Click, this, [this] {
        const int picked = PickDateToday(false);
        if (picked != 0)
            RunGuarded([&] { SetDate(picked); });
    });
}

// The rights checks sit on the dataset and not on the buttons, so an insert or edit begun by
// typing in a box or by a picker is checked as well.
void TTeethTransactions::hookEvents()
{
    m_db.BeforeInsert = [](ClientDataSet &) { CheckAdd(screenKey); };
    m_db.BeforeEdit = [](ClientDataSet &) { CheckEdit(screenKey); };
    m_db.OnNewRecord = [this](ClientDataSet &) { newRecord(); };
    m_db.BeforePost = [this](ClientDataSet &) { beforePost(); };
    m_db.AfterPost = [](ClientDataSet &set) { set.MergeChangeLog(); }; // the server holds it already
    m_db.BeforeDelete = [this](ClientDataSet &) { beforeDelete(); };
    m_db.AfterDelete = [](ClientDataSet &set) { set.MergeChangeLog(); };
    m_db.OnCalcFields = [this](ClientDataSet &) { calcFields(); };
    m_ds.OnDataChange = [this](DataSource &, Field *changed) {
        // The name box is bound to CustName and not to the field that changed, so it has to be
        // told to read its text again.
        if (changed && changed->Kind() == FieldKind::Data && changed->FieldName() == QLatin1String("Cust_ID"))
            xCustName->dataLink().Reset();
        // A null field stands for a change of the whole record, such as a move to another row, so
        // the picture is renewed then too. A change of the cost or the remarks causes no lookup.
        if (!changed || changed->FieldName().compare(QLatin1String("Tooth_id"), Qt::CaseInsensitive) == 0)
            showPicture();
    };
}

bool TTeethTransactions::Open()
{
    try {
        // The language first: the lists then show their items of it.
        Fx->Loaded();
        FillDropListFromProvider(*cbLab, LabsSql(), QStringLiteral("Lab_id"), QStringLiteral("Name_e"),
                                 QStringLiteral("Name_a"));
        FillDropListFromProvider(*cbDoctor, DoctorsSql(), QStringLiteral("Doctor_id"), QStringLiteral("Name_e"),
                                 QStringLiteral("Name_a"));
        FillDropListFromProvider(*cbTechn, TechniciansSql(), QStringLiteral("Techn_id"), QStringLiteral("Name_e"),
                                 QStringLiteral("Name_a"));
        // The tooth number serves as the item's text in both languages.
        FillDropListFromProviderEx(*cbTooth, TeethSql(), QStringLiteral("Tooth_id"), false, false,
                                   QStringLiteral("Tooth_id"), QStringLiteral("Tooth_id"));
        // The calculated field has to exist before the dataset opens, and the test keeps a
        // repeated Open from adding it twice.
        if (!m_db.FindField(QStringLiteral("CustName")))
            m_db.Add<StringField>(QStringLiteral("CustName"), 250).SetFieldKind(FieldKind::Calculated);
        ClientDataSet *set = &m_db;
        OpenRemoteDataSet(set, screenKey, TransactionsSql());
        if (!m_db.Active())
            return false;
        xTrans_date->dataLink().Reset();
    } catch (const SilentAbort &) {
        // A silent abort ends the opening without a message, while other exceptions are shown
        // under the window's name. Either way false tells the caller that the window has no data
        // to show.
        return false;
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    showPicture();
    return true;
}

// Makes the current record writable for the pickers. A record already being edited or inserted is
// left as it is; an empty table has no row to edit, so one is appended, which also runs newRecord
// and its defaults. The rights checks run inside Append and Edit, so a refusal leaves by exception
// before the caller sets its field.
void TTeethTransactions::startEditing()
{
    if (m_db.State() != DataSetState::Browse)
        return;
    if (m_db.IsEmpty())
        m_db.Append();
    else
        m_db.Edit();
}

void TTeethTransactions::SetPatient(qint64 custId)
{
    startEditing();
    // The patient number is carried as the raw units of a Currency. Reading with units() and
    // writing with fromUnits() must stay paired, or the number would be scaled.
    m_db.FieldByName(QStringLiteral("Cust_ID")).SetAsCurrency(Currency::fromUnits(custId));
}

void TTeethTransactions::SetDate(int date)
{
    startEditing();
    m_db.FieldByName(QStringLiteral("Trans_date")).SetAsInteger(date);
}

void TTeethTransactions::newRecord()
{
    // The clock is read once, so date and time belong to the same moment; two readings around
    // midnight could join the old day's date to the new day's time.
    const QDateTime now = QDateTime::currentDateTime();
    // Numbered by the server at saving, so two workstations never share one.
    m_db.FieldByName(QStringLiteral("Trans_Id")).SetAsInteger(0);
    m_db.FieldByName(QStringLiteral("Trans_date")).SetAsInteger(NewTransactionDate(now));
    m_db.FieldByName(QStringLiteral("Trans_Time")).SetAsInteger(NewTransactionTime(now));
    m_db.FieldByName(QStringLiteral("Cost")).SetAsCurrency(Currency());
}

// Saves the record on the server before the dataset posts it locally. The fields are copied into a
// transaction, checked here without a call, and then sent; each failure leaves by exception, so
// the post does not happen and the typed values stay in the record.
void TTeethTransactions::beforePost()
{
    const auto integer = [this](const char *name) { return m_db.FieldByName(field(name)).AsInteger(); };
    DentalLabTransaction t;
    t.transId = integer("Trans_Id");
    t.transDate = integer("Trans_date");
    t.transTime = integer("Trans_Time");
    t.custId = m_db.FieldByName(QStringLiteral("Cust_ID")).AsCurrency().units();
    t.refDoctorId = integer("Ref_doctor_ID");
    t.labId = integer("Lab_ID");
    t.technId = integer("Techn_Id");
    t.toothId = integer("Tooth_id");
    t.remarks = m_db.FieldByName(QStringLiteral("Remarks")).AsString();
    t.cost = m_db.FieldByName(QStringLiteral("Cost")).AsCurrency();
    switch (DentalLabTransactionRefusal(t)) {
    case DiagnosticsRefusal::None:
        break;
    case DiagnosticsRefusal::DentalToothMissing:
        // ShowErrorAbort does not return, which is why these cases have no break; if it ever did,
        // control would run on into the next message.
        ShowErrorAbort(Fx->GetBiString(MsgToothMissing), cbTooth);
    case DiagnosticsRefusal::DentalPatientMissing:
        ShowErrorAbort(Fx->GetBiString(MsgPatientMissing), btnPatient);
    case DiagnosticsRefusal::DentalLabMissing:
        ShowErrorAbort(Fx->GetBiString(MsgLabMissing), cbLab);
    case DiagnosticsRefusal::DentalDoctorMissing:
        ShowErrorAbort(Fx->GetBiString(MsgDoctorMissing), cbDoctor);
    case DiagnosticsRefusal::DentalTechnicianMissing:
        ShowErrorAbort(Fx->GetBiString(MsgTechnicianMissing), cbTechn);
    default:
        // A refusal without a case of its own is shown with its general text, and the focus goes
        // to the cost.
        ShowErrorAbort(DiagnosticsRefusalText(DentalLabTransactionRefusal(t), Vel::AppRightToLeft()), xCost);
    }
    DiagnosticsAnswer answer;
    try {
        answer = DentalLabCalls::SaveTransaction(t);
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    if (!answer.ok())
        ShowErrorAbort(DiagnosticsAnswerText(answer, Vel::AppRightToLeft()));
    // The number is set while the record is still being posted, so the local row is stored with
    // it. A new row is sent with 0 and, if the server answers 57, is kept as 57.
    m_db.FieldByName(QStringLiteral("Trans_Id")).SetAsInteger(answer.id);
}

// Deletes on the server first: the right is checked, then the user is asked, then the call is
// made. The row is still present at this point, so its number can be read, and an exception at any
// step keeps it in the list.
void TTeethTransactions::beforeDelete()
{
    CheckDelete(screenKey);
    if (!Sure(Fx->GetBiString(MsgDeleteQuestion), false))
        throw SilentAbort();
    DiagnosticsAnswer answer;
    try {
        answer = DentalLabCalls::DeleteTransaction(m_db.FieldByName(QStringLiteral("Trans_Id")).AsInteger());
    } catch (const RemoteCallError &e) {
        ShowErrorAbort(QStringLiteral("Error: ") + e.message());
    }
    if (!answer.ok())
        ShowErrorAbort(DiagnosticsAnswerText(answer, Vel::AppRightToLeft()));
}

// Remembers the names of the last patient asked for, because calculated fields are worked out
// again and again for the same row. Asking for patient 1200 twice in a row makes the lookups once.
// Both languages are kept and the choice is made on return, so a change of language needs no new
// lookup.
QString TTeethTransactions::patientName(qint64 custId)
{
    if (custId != m_nameOf) {
        m_nameOf = custId;
        try {
            const QString where = PatientCriteria(custId);
            m_nameA = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"), where).toString();
            m_nameE = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name_e"), where).toString();
        } catch (const std::exception &) {
            m_nameA.clear();
            m_nameE.clear();
            // Forgetting the number makes the next call try again; otherwise the empty names would
            // be kept as this patient's. Since calcFields asks only for numbers above 0, -1
            // matches none of them.
            m_nameOf = -1;
        }
    }
    return PatientName(m_nameA, m_nameE, Vel::AppRightToLeft());
}

void TTeethTransactions::calcFields()
{
    const qint64 custId = m_db.FieldByName(QStringLiteral("Cust_ID")).AsCurrency().units();
    // A new record has no patient yet, so it gets an empty name without a lookup.
    m_db.FieldByName(QStringLiteral("CustName")).SetAsString(custId > 0 ? patientName(custId) : QString());
}

void TTeethTransactions::showPicture()
{
    QImage image;
    // With the dataset closed or empty there is no current row to read, so the tooth counts as 0
    // and no picture is looked up.
    const int tooth = m_db.Active() && !m_db.IsEmpty() ? m_db.FieldByName(QStringLiteral("Tooth_id")).AsInteger() : 0;
    if (tooth > 0) {
        try {
            image = ToothPictures::Load(
                RemoteDLookup(QStringLiteral("DentalTeeth"), QStringLiteral("Image_Path"), ToothCriteria(tooth))
                    .toString());
        } catch (const std::exception &) {
            image = QImage(); // any failure leaves the picture empty
        }
    }
    // An empty pixmap is set on purpose when there is no image, so that the picture of the
    // previous tooth does not stay beside the new record.
    imgTooth->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

bool TTeethTransactions::HasPicture() const
{
    // The label itself is asked, so the answer matches what is on the screen, also after a failed
    // load.
    return !imgTooth->pixmap().isNull();
}

void TTeethTransactions::closeEvent(QCloseEvent *event)
{
    // Qt takes the decision to close from the event, so the event goes to the helper along with
    // the question; the base handler runs only when the helper agrees.
    if (CloseOverEditAsked(event, m_db, Fx->GetBiString(MsgCloseQuestion)))
        QWidget::closeEvent(event);
}

void ShowTeethTransactions()
{
    // The name given here is the object name set in the constructor, and the two have to stay the
    // same.
    ShowScreenOnce<TTeethTransactions>(screenKey, QStringLiteral("TeethTransactions"));
}
