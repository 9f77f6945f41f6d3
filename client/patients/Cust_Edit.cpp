// The patient editor.
#include "client/patients/Cust_Edit.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommandRegistry.h"
#include "client/core/CommonClient.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/patients/PatientFile.h"
#include "client/patients/PatientSearch.h"
#include "client/services/NameListSql.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Edits one patient record in a window that is not modal. PatientFile owns the dataset, the
// toolbar buttons and the detail fields, while the editor adds the header and decides what saving,
// cancelling and closing mean. ShowCustEdit settles whether an existing or a new patient is meant,
// and Open must succeed before the window is shown. On closing, closeQuery first deals with
// unsaved changes, then handBackToBrowser reports the patient to the browser.
const QString screenKey = QStringLiteral("Cust_Edit");

// The patient card print and the patient browser's return to a patient, both
// registered by the patient browser's unit; until it is there they do nothing.
const QString printCardCommand = QStringLiteral("PrintRep427");
const QString browserReturnCommand = QStringLiteral("CustListReturnToPatient");

} // namespace

TCustEdit::TCustEdit(int fileType, qint64 custId, bool newPatient, QWidget *parent)
    : QWidget(parent), m_fileType(fileType), m_custId(custId), m_newPatient(newPatient)
{
    setObjectName(QStringLiteral("CustEdit"));
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(PatientFile::Strings());
    Fx->setCaption_e(QStringLiteral("  Patient details"));
    Fx->setCaption_a(QStringLiteral("  بيانات مريض"));
    m_file = std::make_unique<PatientFile>(this, Fx, PatientForm::Editor, screenKey, screenKey);
    m_file->setOpenedNew(newPatient);
    // Set before Open appends the row, so that a new patient gets the file type this editor was
    // opened for.
    m_file->OnNewRecord = [this](ClientDataSet &ds) {
        ds.FieldByName(QStringLiteral("File_type")).SetAsInteger(m_fileType);
    };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    buildToolbar(layout);
    auto *grid = new QGridLayout;
    buildHeader(grid);
    // The details go below the header, so buildHeader has to run first: it fills rows 0 to 2,
    // rowCount is then 3, and the details start at row 3.
    m_file->AddDetails(grid, grid->rowCount());
    layout->addLayout(grid);

    Fx->setOnActivate([this](QObject *) {
        // The window can be activated while the dataset is not open, and then the focus stays
        // where it is.
        if (db().Active())
            m_file->xCust_name->setFocus();
    });
    Fx->setOnCloseQuery([this](QObject *, bool &canClose) { closeQuery(canClose); });
    Fx->setOnClose([this](QObject *, TvelForm::CloseAction &) { handBackToBrowser(); });
    Fx->Loaded();
    // Taken last, when all the controls count in the size hint. The width is at least 560 and the
    // height is the hint's own: a hint of 480 by 300 gives 560 by 300.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
}

// Defined here because the header only declares PatientFile, and unique_ptr needs the complete
// type to delete it.
TCustEdit::~TCustEdit() = default;

ClientDataSet &TCustEdit::db() const
{
    return m_file->db();
}

void TCustEdit::buildToolbar(QBoxLayout *layout)
{
    layout->addLayout(m_file->MakeToolbar(QKeyCombination(Qt::Key_Escape)));
    connect(m_file->btnSave, &TveldbSpeedButton::Click, this, [this] { Save(); });
    connect(m_file->btnCancel, &TveldbSpeedButton::Click, this, [this] { CancelChanges(); });
    connect(m_file->btnClose, &TvelSpeedButton::Click, this, [this] { close(); });
    connect(m_file->btnPrint, &TveldbSpeedButton::Click, this, [this] { Print(); });
}

void TCustEdit::buildHeader(QGridLayout *grid)
{
    const auto label = [this](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                    QString::fromUtf8(arabic));
    };
    lbFileTypeName = new TvelLabel(this);
    lbFileTypeName->setObjectName(QStringLiteral("lbFileTypeName"));
    grid->addWidget(label("lbFileType", "File type :", "نوع الملف :"), 0, 0);
    grid->addWidget(lbFileTypeName, 0, 1, 1, 3);
    grid->addWidget(label("lbFile_id", "File No. :", "رقم الملف :"), 1, 0);
    grid->addWidget(m_file->MakeFileNumberBox(), 1, 1);
    xCust_id = new TveldbEdit(this);
    xCust_id->setObjectName(QStringLiteral("xCust_id"));
    xCust_id->setDataSource(&m_file->source());
    xCust_id->setDataField(QStringLiteral("Cust_id"));
    xCust_id->setReadOnly(true);
    // Read-only alone would still let Tab stop here; without a focus policy the keyboard passes
    // by. The registration date below is treated the same way.
    xCust_id->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(label("lbCust_id", "Record No. :", "رقم السجل :"), 1, 2);
    grid->addWidget(xCust_id, 1, 3);
    xReg_date = new TveldbEdit(this);
    xReg_date->setObjectName(QStringLiteral("xReg_date"));
    xReg_date->setDataSource(&m_file->source());
    xReg_date->setDataField(QStringLiteral("Reg_date"));
    xReg_date->setReadOnly(true);
    xReg_date->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(label("lbReg_date", "Reg. date :", "تاريخ التسجيل :"), 2, 0);
    grid->addWidget(xReg_date, 2, 1);
}

bool TCustEdit::Open()
{
    const QString nameColumn = Vel::AppRightToLeft() ? QStringLiteral("Name_a") : QStringLiteral("Name_e");
    try {
        lbFileTypeName->setText(
            RemoteDLookup(QStringLiteral("FileTypes"), nameColumn, ItemRowCriteria(m_fileType)).toString());
        m_file->FillLists();
        // A new patient is opened with 0, which loads no existing record, and his row is then
        // started by Append. The lists are filled before either.
        if (!m_file->OpenPatient(m_newPatient ? 0 : m_custId))
            return false;
        if (m_newPatient)
            db().Append();
    } catch (const SilentAbort &) {
        // A silent abort ends the opening without a further message; it is caught ahead of the
        // general handler, which would show one.
        return false;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("TCustEdit: ") + QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void TCustEdit::Save()
{
    // The window closes only when Post returns. A refusal that throws skips close, and the typed
    // values stay on the screen.
    db().Post();
    close();
}

void TCustEdit::CancelChanges()
{
    // The changes are dropped before close is called, so closeQuery does not ask about them. A
    // window for an existing patient stays open after Cancel.
    db().Cancel();
    if (m_newPatient && !m_file->SavedOnce())
        close();
}

void TCustEdit::Print()
{
    // The print command is looked up at each call, so it works as soon as it has been registered.
    if (db().IsEmpty() || !CommandRegistered(printCardCommand))
        return;
    RunCommand(printCardCommand, db().FieldByName(QStringLiteral("Cust_id")).AsString());
}

void TCustEdit::closeQuery(bool &canClose)
{
    if (!m_file->HasUnsavedChanges())
        return;
    if (!SelectYes(Fx->GetBiString(PatientFile::MsgCloseUnsaved), false)) {
        // Any answer but yes keeps the window open with its changes untouched; after a yes they
        // are cancelled before the window goes.
        canClose = false;
        return;
    }
    db().Cancel();
}

void TCustEdit::handBackToBrowser()
{
    if (!db().Active() || db().IsEmpty() || !CommandRegistered(browserReturnCommand))
        return;
    const qint64 custId = db().FieldByName(QStringLiteral("Cust_id")).AsCurrency().units();
    // Without a real record number there is no patient for the browser to return to.
    if (custId <= 0)
        return;
    // The order is file type, file number, record number: type 2, file 15 and record 340 are sent
    // as "2|15|340". This runs at every close with a patient loaded, whether or not something was
    // saved.
    RunCommand(browserReturnCommand, QStringLiteral("%1|%2|%3")
                                         .arg(db().FieldByName(QStringLiteral("File_type")).AsInteger())
                                         .arg(db().FieldByName(QStringLiteral("File_id")).AsInteger())
                                         .arg(custId));
}

void ShowCustEdit(int fileType, int fileId, Currency custId)
{
    CheckOpen(screenKey);
    const qint64 id = custId.units();
    if (id > 0) {
        const QString where = PatientSearch::PatientRowCriteria(id);
        // For an existing patient the caller's file type and number are both replaced by those
        // stored in his row.
        fileType = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("File_type"), where).toInt();
        fileId = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("File_id"), where).toInt();
    }
    // Record 340 with file number 15 opens that patient. Record 340 with file number 0 opens a new
    // patient of the file type just read, and the constructor then gets 0 instead of 340, so the
    // old record is not touched.
    const bool newPatient = id <= 0 || fileId == 0;
    auto *editor = new TCustEdit(fileType, newPatient ? 0 : id, newPatient);
    if (!editor->Open()) {
        // The editor has no parent until ShowInMainWindow receives it, so a failed opening must
        // delete it here.
        delete editor;
        return;
    }
    ShowInMainWindow(editor);
}
