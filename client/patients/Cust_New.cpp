// The new-patient form.
#include "client/patients/Cust_New.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/FieldReaders.h"
#include "client/patients/PatientFile.h"
#include "client/patients/PatientSaving.h"
#include "client/patients/PatientSearch.h"
#include "client/services/ListFills.h"
#include "client/services/NameListSql.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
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
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// PatientFile takes this key for both of its last two arguments, so a change here changes the two
// together.
const QString screenKey = QStringLiteral("Cust_New");

} // namespace

// The build order matters. Fx carries the strings and captions that PatientFile and the caption
// panel are given, and PatientFile must exist before the toolbar and the number boxes, which are
// made from it.
TCustNew::TCustNew(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustNew"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(PatientFile::Strings());
    Fx->setCaption_e(QStringLiteral("  Patient details"));
    Fx->setCaption_a(QStringLiteral("  بيانات مريض"));
    m_file = std::make_unique<PatientFile>(this, Fx, PatientForm::NewPatient, screenKey, screenKey);
    m_file->OnNewRecord = [this](ClientDataSet &ds) { newRecord(ds); };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    buildToolbar(layout);

    auto *grid = new QGridLayout;
    AddNewPatientNumberBoxes(this, *m_file, grid, 0, xFile_type, lbCust_id);
    // The number boxes fill grid rows 0 and 1, so rowCount() is 2 here and the details start right
    // under them.
    m_file->AddDetails(grid, grid->rowCount());
    layout->addLayout(grid);

    // An activation while the row set is closed leaves the focus where it is.
    Fx->setOnActivate([this](QObject *) {
        if (db().Active())
            m_file->xCust_name->setFocus();
    });
    Fx->Loaded();
    // The size hint decides, but the width is at least 560: a hint of 480 by 300 gives a fixed 560
    // by 300.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
}

// Defined here because destroying the unique_ptr needs the full PatientFile type, which the header
// only forward-declares.
TCustNew::~TCustNew() = default;

ClientDataSet &TCustNew::db() const
{
    return m_file->db();
}

Currency TCustNew::SavedCustId() const
{
    // PatientFile holds the number in Currency's integer units, so it is wrapped with fromUnits
    // and not converted as a whole amount.
    return Currency::fromUnits(m_file->SavedCustId());
}

void TCustNew::buildToolbar(QBoxLayout *layout)
{
    // Close on Enter: Enter saves a pending patient and closes the form.
    layout->addLayout(m_file->MakeToolbar(QKeyCombination(Qt::Key_Return)));
    connect(m_file->btnSave, &TveldbSpeedButton::Click, this, [this] { Save(); });
    connect(m_file->btnCancel, &TveldbSpeedButton::Click, this, [this] { CancelPatient(); });
    connect(m_file->btnClose, &TvelSpeedButton::Click, this, [this] { ClosePatient(); });
}

bool TCustNew::Open()
{
    try {
        // The file types are loaded before the row is appended, so the type that newRecord puts
        // into the row already has its item in the list.
        FillDropListFromProvider(*xFile_type, ItemNamesSql(QStringLiteral("FileTypes")), QStringLiteral("Item_id"),
                                 QStringLiteral("NameE"), QStringLiteral("NameA"));
        m_file->FillLists();
        // Patient 0 stands for no existing patient; the Append that follows makes the row the user
        // fills in.
        if (!m_file->OpenPatient(0))
            return false;
        db().Append();
        // Must follow Append, because it reads the numbers of the current row.
        lockUsedPatient();
    } catch (const SilentAbort &) {
        // A SilentAbort ends the opening without a message from here; other exceptions are shown
        // below with the form's name in front.
        return false;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("TCustNew: ") + QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void TCustNew::newRecord(ClientDataSet &ds)
{
    StartNewPatientNumbers(*m_file, ds);
}

// The two boxes are handed back through references to the caller's pointers. They bind to the
// address of file.source(), so the source stays owned by the PatientFile.
int AddNewPatientNumberBoxes(QWidget *form, PatientFile &file, QGridLayout *grid, int row,
                             TveldbFixedDropList *&fileType, TveldbText *&custId)
{
    const auto label = [form](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(form, QString::fromLatin1(name), QString::fromUtf8(english),
                                    QString::fromUtf8(arabic));
    };
    fileType = new TveldbFixedDropList(form);
    fileType->setObjectName(QStringLiteral("xFile_type"));
    fileType->setDataSource(&file.source());
    fileType->setDataField(QStringLiteral("File_type"));
    file.setFileTypeBox(fileType);
    grid->addWidget(label("lbFileType", "File type :", "نوع الملف :"), row, 0);
    grid->addWidget(fileType, row, 1, 1, 3);
    grid->addWidget(label("lbFile_id", "File No. :", "رقم الملف :"), row + 1, 0);
    grid->addWidget(file.MakeFileNumberBox(), row + 1, 1);
    custId = new TveldbText(form);
    custId->setObjectName(QStringLiteral("lbCust_id"));
    custId->setDataSource(&file.source());
    // Both languages read the same field, since the number does not change with the language.
    custId->setDataField_a(QStringLiteral("Cust_id"));
    custId->setDataField_e(QStringLiteral("Cust_id"));
    grid->addWidget(label("lbCust_idCaption", "Record No. :", "رقم السجل :"), row + 1, 2);
    grid->addWidget(custId, row + 1, 3);
    // Two rows were used: a start at row 0 answers 2.
    return row + 2;
}

// Takes the lowest Item_id of FileTypes as the file type, then asks which numbers a save would
// give for it. With file types 2, 5 and 7 the row starts as type 2.
void StartNewPatientNumbers(PatientFile &file, ClientDataSet &ds)
{
    const int fileType = RemoteDMin(QStringLiteral("FileTypes"), QStringLiteral("Item_id"), QString()).toInt();
    ds.FieldByName(QStringLiteral("File_type")).SetAsInteger(fileType);
    const PatientSaveAnswer next = PatientNextNumbers(fileType, patients::FileNumbering::OverAllPatients);
    // When no numbers come back, the row keeps its file type and its number fields are left as
    // they were.
    if (next.ok()) {
        ds.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency::fromUnits(next.custId));
        ds.FieldByName(QStringLiteral("File_id")).SetAsInteger(next.fileId);
        // PatientFile is told which file number was merely proposed, besides the copy in the row
        // that the user can type over.
        file.setProvisionalFileId(next.fileId);
    }
}

void TCustNew::lockUsedPatient()
{
    // A patient with invoices or vouchers keeps his file number and name.
    const Field &custId = db().FieldByName(QStringLiteral("Cust_id"));
    const QString where = PatientSearch::PatientRowCriteria(custId.AsCurrency().units());
    // The file number is tested first, so a row with file number 0 costs no server count. One
    // matching invoice or voucher is enough to lock both boxes.
    const bool used =
        db().FieldByName(QStringLiteral("File_id")).AsInteger() != 0
        && (RemoteDCount(QStringLiteral("Bills_a"), where) > 0 || RemoteDCount(QStringLiteral("Vouchers"), where) > 0);
    SetControlsEditable({m_file->xFile_id, m_file->xCust_name}, !used);
}

// An exception from Post skips accept(), so the form then stays open with the row as typed.
void TCustNew::Save()
{
    db().Post();
    accept();
}

void TCustNew::CancelPatient()
{
    db().Cancel();
    // Cancelling the appended row normally leaves the set empty and the form closes; if a row
    // remains, the form stays open on it.
    if (db().IsEmpty())
        reject();
}

void TCustNew::ClosePatient()
{
    m_file->CloseNewPatientForm(*this);
}

Currency ShowCustNew()
{
    TCustNew form(QApplication::activeWindow());
    if (!form.Open())
        return Currency();
    // The dialog's return code is not used, because SavedCustId already tells a saved patient from
    // none. It is read while the form still exists.
    form.exec();
    return form.SavedCustId();
}
