// The teeth list's window.
#include "client/diagnostics/Teeth_List.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/RightsChecks.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/diagnostics/ToothPictures.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/data/ui/TveldbGrid.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

using namespace TeethListRules;

namespace {

// Runs a window that lists teeth, edits a tooth's number and picture, and keeps the picture files
// in step with the rows. Open fetches the rows; from then on the events of m_db and m_ds set in
// hookEvents drive the checks, the buttons and the picture. Browse and DelPhoto put the row into
// editing and note the choice in m_picture, beforePost fixes the number and path, and afterPost
// sends the row to the server before it touches any file. Deleting follows the same order, the row
// first and its picture after.
const QString screenKey = QStringLiteral("Teeth_List");
const QString toothField = QStringLiteral("Tooth_id");
const QString pathField = QStringLiteral("Image_Path");

} // namespace

const TxBiStrings &TTeethList::Strings()
{
    // Built once and shared by later calls. The text with %1 gets the number in beforePost, and
    // the last one ends in a colon and a blank because afterPost appends the reason.
    static const TxBiStrings strings{
        {MsgRemovePicture, QStringLiteral("سيتم حذف صورة هذا السن."),
         QStringLiteral("The picture of this tooth will be deleted.")},
        {MsgDeleteQuestion, QStringLiteral("سيتم حذف هذا السجل."), QStringLiteral("This record will be deleted.")},
        {MsgToothInUse, QStringLiteral("لا يمكن حذف هذا السن لأن اجراءات معامل الاسنان تستخدمه."),
         QStringLiteral("This tooth cannot be deleted: dental laboratory transactions name it.")},
        CloseQuestionItem(MsgCloseQuestion),
        {MsgToothNumber, QStringLiteral("من فضلك أدخل رقم السن من 1 إلى 32767."),
         QStringLiteral("Please enter a tooth number from 1 to 32767.")},
        {MsgToothExists, QStringLiteral("السن رقم %1 موجود من قبل."), QStringLiteral("Tooth %1 exists already.")},
        {MsgPictureUnreadable, QStringLiteral("لا يمكن قراءة هذه الصورة."),
         QStringLiteral("This picture cannot be read.")},
        {MsgPictureNotStored, QStringLiteral("تعذر حفظ الصورة: "), QStringLiteral("The picture could not be stored: ")},
    };
    return strings;
}

TTeethList::TTeethList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TeethList"));
    m_db.SetName(QStringLiteral("Q1"));
    m_ds.SetDataSet(&m_db);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(Strings());
    Fx->setCaption_e(QStringLiteral("Teeth List"));
    Fx->setCaption_a(QStringLiteral("قائمة الاسنان"));
    // The picture question is a replaceable callable. An empty answer means that nothing was
    // chosen, which is what a cancelled dialog gives.
    ChoosePicture = [this] {
        QFileDialog dialog(this, Vel::LangText(QStringLiteral("اختيار صورة"), QStringLiteral("Select picture")),
                           QString(), QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    // The widgets must exist before the events are hooked, because the handlers reach straight for
    // the buttons, the number box and the picture label.
    build();
    hookEvents();
    resize(560, 380);
}

// The controls are child widgets, freed by the base class only after m_ds and m_db are gone, so
// they must be detached here. The hooks are dropped first, so that detaching cannot call
// updateButtons.
TTeethList::~TTeethList()
{
    // The controls let go of the data source before it goes.
    m_ds.OnDataChange = nullptr;
    m_ds.OnStateChange = nullptr;
    DetachDataControls(this);
}

void TTeethList::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(CaptionPanel(this, QStringLiteral("Teeth List"), QStringLiteral("قائمة الاسنان")));
    auto *bar = new QHBoxLayout;
    setupToolbar(bar);
    layout->addLayout(bar);

    G1 = new TveldbGrid(this);
    G1->setObjectName(QStringLiteral("G1"));
    setupGrid();

    xTooth_id = new TveldbEdit(this);
    xTooth_id->setObjectName(QStringLiteral("xTooth_id"));
    xTooth_id->setDataSource(&m_ds);
    xTooth_id->setDataField(toothField);
    xTooth_id->setFixedSizeIndex(0);
    xTooth_id->setFixedWidth(90);
    imgTooth = new QLabel(this);
    imgTooth->setObjectName(QStringLiteral("imgTooth"));
    imgTooth->setFixedSize(220, 220);
    imgTooth->setFrameShape(QFrame::StyledPanel);
    imgTooth->setScaledContents(true); // stretched
    const auto button = [this](const char *name, const char *english, const char *arabic) {
        auto *b = Captioned<TvelSpeedButton>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                             QString::fromUtf8(arabic));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(80);
        return b;
    };
    btnBrowse = button("btnBrowse", "Browse", "استعراض");
    btnDelPhoto = button("btnDelPhoto", "Del Photo", "حذف الصورة");
    connect(btnBrowse, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { Browse(); }); });
    connect(btnDelPhoto, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { DelPhoto(); }); });

    auto *side = new QGridLayout;
    side->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbTooth_id"), QStringLiteral("Teeth Id :"),
                                         QStringLiteral("رقم السن :")),
                    0, 0);
    side->addWidget(xTooth_id, 0, 1, Qt::AlignLeading);
    side->addWidget(imgTooth, 1, 0, 1, 2);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(btnBrowse);
    pictureButtons->addWidget(btnDelPhoto);
    pictureButtons->addStretch();
    side->addLayout(pictureButtons, 2, 0, 1, 2);
    side->setRowStretch(3, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(G1, 1);
    body->addLayout(side);
    layout->addLayout(body, 1);
}

void TTeethList::setupToolbar(QHBoxLayout *bar)
{
    // Creates a button bound to m_ds, stores it in the member passed by reference and appends it
    // to the bar, so the order of the calls is the order on screen.
    const auto button = [&](TveldbSpeedButton *&b, const char *name, const char *english, const char *arabic,
                            TxActionType action, TxEnabledWhenType when, QKeyCombination key) {
        b = NewDataActionButton(this, m_ds, name, english, arabic, action, when, key);
        bar->addWidget(b);
    };
    button(btnAdd, "btnAdd", "Add", "إضافة", TxActionType::atAdd, TxEnabledWhenType::txBrowsing,
           QKeyCombination(Qt::Key_F4));
    button(btnSave, "btnSave", "Save", "حفظ", TxActionType::atSave, TxEnabledWhenType::txEditing,
           QKeyCombination(Qt::Key_F2));
    // Cancel and Close share Esc. Cancel is enabled while editing and Close while browsing, so the
    // key has one taker at a time: the first Esc drops the edit, the next closes the window.
    button(btnCancel, "btnCancel", "Cancel", "إلغاء", TxActionType::atCancel, TxEnabledWhenType::txEditing,
           QKeyCombination(Qt::Key_Escape));
    button(btnDelete, "btnDelete", "Delete", "حذف", TxActionType::atDelete, TxEnabledWhenType::txBrowsingNotEmpty,
           QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    button(btnClose, "btnClose", "Close", "إغلاق", TxActionType::atCloseForm, TxEnabledWhenType::txBrowsing,
           QKeyCombination(Qt::Key_Escape));
    bar->addStretch();
}

void TTeethList::setupGrid()
{
    G1->SetReadOnly(true);
    // The grid serves for choosing a row and takes no typing; the number is edited in xTooth_id.
    G1->SetOptions((G1->Options() | dgRowSelect | dgAlwaysShowSelection) & ~dgEditing);
    G1->Set_TitleHeight(20);
    G1->Set_ViewRecordNo(false);
    GridColumn &column = G1->AddColumn();
    column.FieldName_a = column.FieldName_e = toothField;
    column.Caption_e = QStringLiteral("Teeth Id");
    column.Caption_a = QStringLiteral("رقم السن");
    column.SetWidth(120);
    G1->ColumnsChanged();
    G1->SetDataSource(&m_ds);
}

void TTeethList::hookEvents()
{
    // The add and edit rights are checked in the Before events, so they hold however the insert or
    // edit was started.
    m_db.BeforeInsert = [](ClientDataSet &) { CheckAdd(screenKey); };
    m_db.BeforeEdit = [](ClientDataSet &) { CheckEdit(screenKey); };
    // A new row starts with the next number the server offers and no picture. The user may type
    // over the number, and another station may take it meanwhile, so beforePost checks it again.
    m_db.OnNewRecord = [this](ClientDataSet &) {
        m_db.FieldByName(toothField).SetAsInteger(RemoteNextId(QStringLiteral("DentalTeeth"), toothField, {}).toInt());
        m_db.FieldByName(pathField).SetAsString(QString());
    };
    m_db.AfterInsert = [this](ClientDataSet &) { xTooth_id->setFocus(); };
    m_db.BeforePost = [this](ClientDataSet &) { beforePost(); };
    m_db.AfterPost = [this](ClientDataSet &) { afterPost(); };
    // A cancel brings back the saved path, so the noted picture choice has to be forgotten along
    // with it.
    m_db.AfterCancel = [this](ClientDataSet &) { rowChanged(); };
    m_db.BeforeDelete = [this](ClientDataSet &) { beforeDelete(); };
    m_db.AfterDelete = [this](ClientDataSet &) { afterDelete(); };
    m_db.AfterScroll = [this](ClientDataSet &) { rowChanged(); };
    m_ds.OnStateChange = [this](DataSource &) { updateButtons(); };
    // Runs on field changes too, so Browse and Del Photo follow the number and path while the row
    // is being edited.
    m_ds.OnDataChange = [this](DataSource &, Field *) { updateButtons(); };
}

bool TTeethList::Open()
{
    try {
        Fx->Loaded();
        ColorFormGrids(this);
        ClientDataSet *set = &m_db;
        OpenRemoteDataSet(set, screenKey, TeethSql());
        if (!m_db.Active())
            return false;
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return false;
    }
    // Sets the picture, the usage flag and the buttons for the first row, or for an empty list.
    rowChanged();
    return true;
}

// The number of the current row, or 0 when there is none. Editing counts as having a row, because
// the first tooth may be being added to a list that is still empty.
int TTeethList::tooth() const
{
    return m_db.Active() && (!m_db.IsEmpty() || editing()) ? m_db.FieldByName(toothField).AsInteger() : 0;
}

bool TTeethList::editing() const
{
    return m_db.State() == DataSetState::Edit || m_db.State() == DataSetState::Insert;
}

// Leaves a row that is already being edited or inserted as it is, so callers need not look at the
// state first.
void TTeethList::startEditing()
{
    if (m_db.State() == DataSetState::Browse)
        m_db.Edit();
}

void TTeethList::Browse()
{
    if (tooth() <= 0)
        return;
    // The right is checked before the file dialog opens, so that a user who may not edit is not
    // asked for a picture in vain. A row already being edited passed its check when the edit
    // began.
    if (!editing())
        CheckEdit(screenKey);
    const QString picked = ChoosePicture ? ChoosePicture() : QString();
    if (picked.isEmpty())
        return;
    // A throwaway PictureEdit tests the file first, so an unreadable picture neither starts an
    // edit nor disturbs an earlier choice.
    if (!PictureEdit().Pick(picked))
        ShowErrorAbort(Fx->GetBiString(MsgPictureUnreadable));
    startEditing();
    m_picture.Pick(picked);
    // The row takes the name the file will have in the pictures' folder, not the path picked.
    // Nothing is copied yet.
    m_db.FieldByName(pathField).SetAsString(m_picture.NameFor(tooth()));
    showPicture();
}

void TTeethList::DelPhoto()
{
    // The path is that of the row as edited, so a picture picked a moment ago can be taken off
    // before it was ever saved.
    if (!m_db.Active() || m_db.FieldByName(pathField).AsString().trimmed().isEmpty())
        return;
    if (!editing())
        CheckEdit(screenKey);
    if (!Sure(Fx->GetBiString(MsgRemovePicture), false))
        return;
    startEditing();
    // No file is removed here. Clear notes the wish, and the saved file goes in afterPost once the
    // row is stored.
    m_picture.Clear();
    m_db.FieldByName(pathField).SetAsString(QString());
    showPicture();
}

void TTeethList::beforePost()
{
    // Read as a large integer so that the range check sees the number as typed: 32767 passes,
    // 32768 and 0 are refused. The casts to int below lose nothing after that.
    const qint64 number = m_db.FieldByName(toothField).AsLargeInt();
    if (!ValidToothNumber(number))
        ShowErrorAbort(Fx->GetBiString(MsgToothNumber), xTooth_id);
    // Only an insert can bring in a number already taken, since updateButtons makes the box
    // read-only in the other states.
    if (m_db.State() == DataSetState::Insert && RemoteDCount(QStringLiteral("DentalTeeth"), ToothCriteria(number)) > 0)
        ShowErrorAbort(Fx->GetBiString(MsgToothExists).arg(number), xTooth_id);
    // Worked out again because the number of a new tooth may have changed after the picture was
    // picked, and the stored name is built from the number.
    if (m_picture.Pending())
        m_db.FieldByName(pathField).SetAsString(m_picture.NameFor(int(number)));
    m_postedTooth = int(number);
}

void TTeethList::afterPost()
{
    // Taken first: the requery moves the window to the row as the server holds it.
    PictureEdit change = m_picture;
    // The files are touched only when the row was applied and a change was noted. The number comes
    // from m_postedTooth, since the requery may leave the cursor on another row.
    if (ApplyAndRefresh(m_db, screenKey) && change.Pending()) {
        QString reason;
        if (!change.Commit(m_postedTooth, &reason))
            ShowError(Fx->GetBiString(MsgPictureNotStored) + reason);
    }
    // Repeated after Commit because the requery could draw the picture before its file was in the
    // folder.
    rowChanged();
}

// Asks for the right first, then counts the uses afresh, since transactions may have been added
// since the row was shown, and puts the question last. Throwing SilentAbort on a no stops the
// delete without a message.
void TTeethList::beforeDelete()
{
    CheckDelete(screenKey);
    checkUsage();
    if (m_inUse)
        ShowErrorAbort(Fx->GetBiString(MsgToothInUse));
    if (!Sure(Fx->GetBiString(MsgDeleteQuestion), false))
        throw SilentAbort();
    // Kept aside because the row is no longer there to be read in afterDelete.
    m_deletedPicture = m_db.FieldByName(pathField).AsString();
}

void TTeethList::afterDelete()
{
    // The row goes first; its picture only once the server let it go.
    if (ApplyAndRefresh(m_db, screenKey))
        ToothPictures::Remove(m_deletedPicture); // a file that cannot go is ignored
    m_deletedPicture.clear();
}

// Brings the window in line with the current row after opening, moving, cancelling and posting.
// Begin drops any noted picture choice, so it must run before showPicture, which looks at
// m_picture.
void TTeethList::rowChanged()
{
    const bool hasRow = m_db.Active() && (!m_db.IsEmpty() || editing());
    m_picture.Begin(hasRow ? m_db.FieldByName(pathField).AsString() : QString());
    checkUsage();
    showPicture();
}

// Counts the transactions naming the tooth and keeps the answer in m_inUse, so that updateButtons
// can run on each field change without asking the server. A row being inserted is not counted and
// stays unused.
void TTeethList::checkUsage()
{
    m_inUse = false;
    if (m_db.Active() && !m_db.IsEmpty() && m_db.State() != DataSetState::Insert) {
        try {
            m_inUse = RemoteDCount(QStringLiteral("DentalLabTrans"), ToothCriteria(tooth())) > 0;
        } catch (const std::exception &) {
            m_inUse = true; // a check that cannot run allows no delete
        }
    }
    updateButtons();
}

void TTeethList::updateButtons()
{
    // The button first applies its own rule, enabled while browsing a list that is not empty. The
    // usage flag can then only take that away, so the order matters.
    btnDelete->dataLink().UpdateEnabled();
    if (m_inUse)
        btnDelete->setEnabled(false);
    const bool active = m_db.Active();
    // A saved tooth keeps its number: transactions and its picture's name follow it.
    xTooth_id->setReadOnly(!active || m_db.State() != DataSetState::Insert);
    btnBrowse->setEnabled(active && tooth() > 0);
    btnDelPhoto->setEnabled(active && (!m_db.IsEmpty() || editing())
                            && !m_db.FieldByName(pathField).AsString().trimmed().isEmpty());
}

void TTeethList::showPicture()
{
    QImage image;
    if (m_db.Active() && (!m_db.IsEmpty() || editing())) {
        // A picked file is shown from where the user has it, since it reaches the folder only on
        // saving. A change with no picked file is a removal and leaves the image null, which
        // clears the label; without a change the saved file is loaded.
        if (!m_picture.PickedFile().isEmpty())
            image.load(m_picture.PickedFile());
        else if (!m_picture.Pending())
            image = ToothPictures::Load(m_db.FieldByName(pathField).AsString());
    }
    imgTooth->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// Answers from the label, so a row whose file could not be loaded has no picture even though it
// names one.
bool TTeethList::HasPicture() const
{
    return !imgTooth->pixmap().isNull();
}

void TTeethList::closeEvent(QCloseEvent *event)
{
    // The base class gets the event only when the helper returns true; otherwise the event stays
    // as the helper left it.
    if (CloseOverEditAsked(event, m_db, Fx->GetBiString(MsgCloseQuestion)))
        QWidget::closeEvent(event);
}

void ShowTeethList()
{
    // The second name is the object name that the constructor sets, so the two should be changed
    // together.
    ShowScreenOnce<TTeethList>(screenKey, QStringLiteral("TeethList"));
}
