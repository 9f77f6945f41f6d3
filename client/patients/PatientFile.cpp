// The patient row, its boxes and its save, shared by the two patient forms.
#include "client/patients/PatientFile.h"

#include "client/core/CommonClient.h"
#include "client/core/DatePickers.h"
#include "client/core/RightsChecks.h"
#include "client/patients/PatientLists.h"
#include "client/patients/PatientSaving.h"
#include "client/services/ListFills.h"
#include "client/services/NameListSql.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBCheckBox.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>

namespace {} // namespace

// The table is built on the first call and then shared by both forms. Its entries hold a key, the
// Arabic text and the English text. MsgNameColumn is not a message: it holds a column name that
// FileTypeName puts into a server lookup, so it must match the table's columns and not be
// translated. The @1 and @2 marks are filled in by ConfirmSameName.
const TxBiStrings &PatientFile::Strings()
{
    static const TxBiStrings strings{
        {PatientRules::MsgIncorrectName, QStringLiteral("الاسم غير صحيح. من فضلك ادخل الاسم الاول والاخير على الاقل."),
         QStringLiteral("Incorrect name. Please enter the first and last name at least.")},
        {PatientRules::MsgNameColumn, QStringLiteral("Name_a"), QStringLiteral("Name_e")},
        {PatientRules::MsgSameName, QStringLiteral("اسم المريض موجود مسبقا في (@1 / @2). هل تريد متابعة حفظ السجل ؟"),
         QStringLiteral("The patient's name already exists in (@1 / @2). Do you want continue saving the record ?")},
        {PatientRules::MsgNoBirthDate, QStringLiteral("لم تقم بادخال تاريخ الميلاد."),
         QStringLiteral("You did not enter birth date.")},
        {PatientRules::MsgIncorrectFileType, QStringLiteral("نوع الملف غير صحيح."),
         QStringLiteral("Incorrect file type.")},
        {PatientRules::MsgEditorFileTaken, QStringLiteral("رقم الملف موجود مسبقا."),
         QStringLiteral("File number already exists.")},
        {PatientRules::MsgNewFileTaken, QStringLiteral("رقم الملف موجود مسبقا."),
         QStringLiteral("File number already exists.")},
        {MsgCloseUnsaved, QStringLiteral("لم يتم حفظ التعديلات. هل تريد الاغلاق بدون حفظ ؟"),
         QStringLiteral("The changes have not been saved. Do you want to close without saving ?")},
    };
    return strings;
}

// The checks' questions to the server and to the user.
class PatientFile::ServerChecks : public PatientSaveHost
{
public:
    explicit ServerChecks(PatientFile &file) : m_file(file) {}

    bool FileNumberTaken(int fileId) override
    {
        // Zero matching rows means the number is free. The test is one count on the server, not a
        // reservation of the number.
        return RemoteDCount(QStringLiteral("Customers"), PatientRules::FileNumberCriteria(fileId)) > 0;
    }

    std::optional<SameNamePatient> PatientNamed(const QString &name) override
    {
        // Remembered before the shortcut below, because ConfirmSameName gets no name of its own
        // and needs this one to record a Yes.
        m_asked = name;
        // The comparison is exact, so a name changed by even one letter after the Yes is looked up
        // again.
        if (name == m_file.m_confirmedName)
            return std::nullopt; // the user said Yes to this name already
        ClientDataSet same;
        ClientDataSet *dataSet = &same;
        OpenRemoteDataSet(dataSet, m_file.m_provider, PatientRules::SameNameSql(name));
        // A lookup that failed must not pass for "no such name". The exception leaves the post,
        // and the row stays in editing.
        if (!same.Active())
            throw SilentAbort(); // the open routine showed why
        if (same.IsEmpty())
            return std::nullopt;
        // One match is enough for the question. If several patients share the name, the row the
        // data set stands on after opening is the one reported.
        return SameNamePatient{same.FieldByName(QStringLiteral("File_id")).AsInteger(),
                               same.FieldByName(QStringLiteral("File_type")).AsInteger()};
    }

    QString FileTypeName(int fileType) override
    {
        // The column read depends on the interface language: Name_a for Arabic, Name_e for
        // English.
        return RemoteDLookup(QStringLiteral("FileTypes"), m_file.m_fx->GetBiString(PatientRules::MsgNameColumn),
                             ItemRowCriteria(fileType))
            .toString();
    }

    bool ConfirmSameName(const QString &fileId, const QString &fileTypeName) override
    {
        QString text = m_file.m_fx->GetBiString(PatientRules::MsgSameName);
        // File number 12 of a type named General turns "(@1 / @2)" into "(12 / General)". The
        // number goes in first, so a type name that happens to contain "@1" is left as it is.
        text.replace(QStringLiteral("@1"), fileId).replace(QStringLiteral("@2"), fileTypeName);
        if (!SelectYes(text, false))
            return false;
        // Kept on a Yes, so that a later attempt with the same name, for example after the server
        // refused the row, passes PatientNamed without a question. One name is held, and accepting
        // another replaces it.
        m_file.m_confirmedName = m_asked;
        return true;
    }

    void Notify(int message, PatientFocus focus) override
    {
        ShowError(m_file.m_fx->GetBiString(message), m_file.focusOf(focus));
    }

private:
    PatientFile &m_file;
    QString m_asked;
};

// The data source is built on the data set, so m_db must stay declared before m_source in the
// class: members are initialised in that order and destroyed in reverse.
PatientFile::PatientFile(QWidget *form, TvelForm *fx, PatientForm kind, const QString &providerName,
                         const QString &screenKey)
    : PickDate(&PickDateToday), Today([] { return QDate::currentDate(); }), m_form(form), m_fx(fx), m_kind(kind),
      m_provider(providerName), m_screenKey(screenKey), m_db(std::make_unique<ClientDataSet>()),
      m_source(std::make_unique<DataSource>(m_db.get()))
{
    ClientDataSet &ds = *m_db;
    // The rights are hooked to the data set and not to the buttons, so the code paths that call
    // Edit themselves, PickBirthDate and MaleClicked, go through the same check.
    ds.BeforeInsert = [this](ClientDataSet &) { CheckAdd(m_screenKey); };
    ds.BeforeEdit = [this](ClientDataSet &) { CheckEdit(m_screenKey); };
    ds.BeforeDelete = [this](ClientDataSet &) { CheckDelete(m_screenKey); };
    ds.OnNewRecord = [this](ClientDataSet &) { newRecord(); };
    // The save to the server happens inside this event. An exception from it stops the post, which
    // is what keeps a refused row in editing.
    ds.BeforePost = [this](ClientDataSet &) { beforePost(); };
    // By the time AfterSave runs, the log is merged and m_savedCustId is set, so the form's
    // handler can rely on SavedCustId and on a row without pending changes.
    ds.AfterPost = [this](ClientDataSet &set) {
        set.MergeChangeLog(); // the row is on the server already
        if (AfterSave)
            AfterSave();
    };
    m_source->OnDataChange = [this](DataSource &, Field *changed) { dataChanged(changed); };
}

PatientFile::~PatientFile()
{
    // The boxes go with the form after this object; they must not reach the
    // data source any more.
    m_source->OnDataChange = nullptr;
    // Done after the handler is cleared, so that detaching the data set cannot call dataChanged
    // and touch the boxes.
    m_source->SetDataSet(nullptr);
}

// For fields the row is expected to have. showMale uses FindField instead, because it may run when
// the field is not there.
Field &PatientFile::field(const char *name) const
{
    return m_db->FieldByName(QString::fromLatin1(name));
}

// The form is the box's parent and deletes it, while the data source it points to belongs to this
// object. That split is why the destructor detaches the source.
TveldbEdit *PatientFile::boundEdit(const char *name, const char *fieldName)
{
    auto *edit = new TveldbEdit(m_form);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataSource(m_source.get());
    edit->setDataField(QString::fromLatin1(fieldName));
    return edit;
}

TveldbEdit *PatientFile::MakeFileNumberBox()
{
    xFile_id = boundEdit("xFile_id", "File_id");
    xFile_id->setDataEntry(TxDataEntry::DeInteger);
    // Nine digits reach at most 999,999,999, which fits the 32-bit integer the field is read into;
    // ten digits could pass its limit of 2,147,483,647.
    xFile_id->setMaxLength(9);
    return xFile_id;
}

QHBoxLayout *PatientFile::MakeToolbar(QKeyCombination closeKey)
{
    const auto button = [this](const char *name, const char *english, const char *arabic, QKeyCombination key) {
        auto *b = Captioned<TveldbSpeedButton>(m_form, QString::fromLatin1(name), QString::fromUtf8(english),
                                               QString::fromUtf8(arabic));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setDataSource(m_source.get());
        b->setHotKey(key);
        return b;
    };
    btnSave = button("btnSave", "Save", "حفظ", QKeyCombination(Qt::Key_F12));
    btnSave->setEnabledWhen(TxEnabledWhenType::txEditing);
    btnCancel = button("btnCancel", "Cancel", "الغاء", QKeyCombination(Qt::Key_Escape));
    btnCancel->setEnabledWhen(TxEnabledWhenType::txEditing);
    // Made after Cancel, Close takes a key the two share.
    btnClose = Captioned<TvelSpeedButton>(m_form, QStringLiteral("btnClose"), QStringLiteral("Close"),
                                          QStringLiteral("اغلاق"));
    btnClose->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnClose->setHotKey(closeKey);
    btnPrint = button("btnPrint", "Print", "طباعة", QKeyCombination(Qt::Key_F10));
    btnPrint->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    // Hidden by default; a form that offers printing has to make it visible itself.
    btnPrint->setVisible(false);
    auto *bar = new QHBoxLayout;
    for (QWidget *b : std::initializer_list<QWidget *>{btnSave, btnCancel, btnClose, btnPrint})
        bar->addWidget(b);
    bar->addStretch();
    return bar;
}

// `row` is a running counter that moves on by one for each finished grid line. Ten lines are
// added, so a call with row 0 fills rows 0 to 9 and answers 10. FillLists, which uses two of the
// boxes made here, must come after this call.
int PatientFile::AddDetails(QGridLayout *grid, int row)
{
    const auto label = [this](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(m_form, QString::fromLatin1(name), QString::fromUtf8(english),
                                    QString::fromUtf8(arabic));
    };
    // The caption takes column 0 and the box spans columns 1 to 3, the width that the birth date
    // and age line divides among its box, second caption and second box.
    const auto line = [&](QWidget *caption, QWidget *box, int span = 3) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row++, 1, 1, span);
    };
    xCust_name = boundEdit("xCust_name", "Cust_name");
    xCust_name_e = boundEdit("xCust_name_e", "Cust_name_e");
    xPhone = boundEdit("xPhone", "Phone");
    for (TveldbEdit *wide : {xCust_name, xCust_name_e, xPhone})
        wide->setFixedSizeIndex(4);
    line(label("lbCust_name", "Arabic name :", "الاسم عربي :"), xCust_name);
    line(label("lbCust_name_e", "English name :", "الاسم انجليزي :"), xCust_name_e);
    line(label("lbPhone", "Phone numbers :", "أرقام الهاتف :"), xPhone);

    xBirth_date = new TveldbEditButton(m_form);
    xBirth_date->setObjectName(QStringLiteral("xBirth_date"));
    xBirth_date->setDataSource(m_source.get());
    xBirth_date->setDataField(QStringLiteral("Birth_date"));
    xBirth_date->setDataEntry(TxDataEntry::DeInteger);
    xBirth_date->setFixedSizeIndex(2);
    QObject::connect(xBirth_date, &TveldbEditButton::OnButtonClick, m_form, [this] { PickBirthDate(); });
    xCust_Age = boundEdit("xCust_Age", "Cust_Age");
    xCust_Age->setDataEntry(TxDataEntry::DeInteger);
    xCust_Age->setMaxLength(3);
    // Restricts typing to digits: an empty box or 0 to 999, with no sign.
    xCust_Age->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), xCust_Age));
    grid->addWidget(label("lbBirth_date", "Birth date :", "تاريخ الميلاد :"), row, 0);
    grid->addWidget(xBirth_date, row, 1);
    grid->addWidget(label("lbCust_Age", "Age :", "العمر :"), row, 2);
    // The counter moves on with the last of the four widgets, which keeps them all on one line.
    grid->addWidget(xCust_Age, row++, 3);

    xFemale =
        Captioned<TqalDBCheckBox>(m_form, QStringLiteral("xFemale"), QStringLiteral("Female"), QStringLiteral("أنثى"));
    xFemale->setDataSource(m_source.get());
    xFemale->setDataField(QStringLiteral("Female"));
    // Not bound to a field. Its tick is derived from Female, by showMale and by the toggled
    // connection below.
    xMale = Captioned<TvelCheckBox>(m_form, QStringLiteral("xMale"), QStringLiteral("Male"), QStringLiteral("ذكر"));
    // `clicked` is sent for the user's clicks and not for setChecked. With `toggled`, the
    // setChecked calls that mirror Female would land in MaleClicked and turn Female over again.
    ConnectGuarded(xMale, &QCheckBox::clicked, m_form, [this](bool) { MaleClicked(); });
    // Male shows the opposite of Female as soon as Female is ticked, before
    // the box writes its field (when it is left, or the row is saved).
    QObject::connect(xFemale, &QCheckBox::toggled, m_form, [this](bool female) { xMale->setChecked(!female); });
    auto *sex = new QHBoxLayout;
    sex->addWidget(xMale);
    sex->addWidget(xFemale);
    sex->addStretch();
    grid->addLayout(sex, row++, 1, 1, 3);

    xNational_id = new TveldbFixedDropList(m_form);
    xNational_id->setObjectName(QStringLiteral("xNational_id"));
    xNational_id->setDataSource(m_source.get());
    xNational_id->setDataField(QStringLiteral("National_id"));
    xNational_id->setFixedSizeIndex(2);
    line(label("lbNational_id", "Nationality :", "الجنسية :"), xNational_id);
    xAddress = boundEdit("xAddress", "Address");
    xAddress->setFixedSizeIndex(4);
    line(label("lbAddress", "Address :", "العنوان :"), xAddress);
    xClass_id = new TveldbFixedDropList(m_form);
    xClass_id->setObjectName(QStringLiteral("xClass_id"));
    xClass_id->setDataSource(m_source.get());
    xClass_id->setDataField(QStringLiteral("Class_id"));
    xClass_id->setFixedSizeIndex(2);
    xIs_active = Captioned<TqalDBCheckBox>(m_form, QStringLiteral("xIs_active"), QStringLiteral("Active"),
                                           QStringLiteral("نشط"));
    xIs_active->setDataSource(m_source.get());
    xIs_active->setDataField(QStringLiteral("Is_active"));
    grid->addWidget(label("lbClass_id", "Class :", "الفئة :"), row, 0);
    grid->addWidget(xClass_id, row, 1, 1, 2);
    grid->addWidget(xIs_active, row++, 3);
    xCard_id = boundEdit("xCard_id", "Card_id");
    xCard_id->setFixedSizeIndex(2);
    line(label("lbCard_id", "Medical card No. :", "رقم البطاقة الطبية :"), xCard_id);
    xRemarks = boundEdit("xRemarks", "Remarks");
    xRemarks->setFixedSizeIndex(4);
    line(label("lbRemarks", "Remarks :", "ملاحظات :"), xRemarks);
    return row;
}

void PatientFile::FillLists()
{
    FillDropListFromProvider(*xNational_id, ItemNamesSql(QStringLiteral("LNational")), QStringLiteral("Item_id"),
                             QStringLiteral("NameE"), QStringLiteral("NameA"));
    FillDropListFromProvider(*xClass_id, PatientRules::NormalClassNamesSql(), QStringLiteral("Class_id"),
                             QStringLiteral("NameE"), QStringLiteral("NameA"));
}

// Opening a row does not reset the window's state: the saved patient's number, the accepted name
// and the proposed file number stay as they were.
bool PatientFile::OpenPatient(qint64 custId)
{
    ClientDataSet *dataSet = m_db.get();
    OpenRemoteDataSet(dataSet, m_provider, PatientRules::PatientRowSql(custId));
    FormatPatientDates(*m_source);
    return m_db->Active();
}

int PatientFile::TodayIntDate() const
{
    // The leading :: picks the free function; without it the name would find this method. The day
    // comes from the replaceable Today, so a test's date reaches the registration date too.
    return ::TodayIntDate(WorkingCalendar{SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM}, Today());
}

void PatientFile::newRecord()
{
    // Both numbers start at zero and are replaced by the server's answer at the end of beforePost.
    field("Cust_id").SetAsInteger(0);
    field("File_id").SetAsInteger(0);
    field("Reg_date").SetAsInteger(TodayIntDate());
    field("Female").SetAsBoolean(false);
    field("Debits").SetAsInteger(0);
    field("Credits").SetAsInteger(0);
    field("Is_active").SetAsBoolean(true);
    field("User_id").SetAsInteger(CurrentUser.User_id);
    // Its registration date is today in the working calendar, read with the
    // adjustment of the day, as every other dated row keeps it.
    field("iAdjust").SetAsInteger(SetupData.iHijriAdjust);
    // Runs last, so the form can add its own values or override the defaults above.
    if (OnNewRecord)
        OnNewRecord(*m_db);
}

bool PatientFile::HasUnsavedChanges() const
{
    if (!m_db->Active())
        return false;
    if (m_db->State() == DataSetState::Edit || m_db->State() == DataSetState::Insert) {
        // Brings text still standing in a box into its field first; otherwise the last thing typed
        // would be missed by Modified. Despite the const, this can change fields and so set off
        // dataChanged.
        m_db->UpdateRecord();
        return m_db->Modified();
    }
    return false;
}

void PatientFile::CloseNewPatientForm(QDialog &form)
{
    // Any row in editing is posted, even one in which nothing was typed, so an untouched new row
    // goes through the checks as well. An exception from Post skips the closing below.
    if (m_db->State() == DataSetState::Edit || m_db->State() == DataSetState::Insert)
        m_db->Post();
    // Asks whether anything was saved in this window, not just now, so a patient saved earlier
    // still closes the form with accept.
    if (SavedOnce())
        form.accept();
    else
        form.reject();
}

void PatientFile::PickBirthDate()
{
    // The calendar shown follows the Hijri setting, and the picked number is stored as it comes,
    // in that same calendar.
    const int picked = PickDate(SetupData.UseHijri);
    // Leaves before Edit, so a cancelled pick does not put the row into editing.
    if (picked == 0)
        return;
    if (m_db->State() == DataSetState::Browse)
        m_db->Edit();
    // Setting the field reaches dataChanged, which works out the age; nothing more is needed here.
    field("Birth_date").SetAsInteger(picked);
}

void PatientFile::MaleClicked()
{
    if (m_db->State() == DataSetState::Browse)
        m_db->Edit();
    Field &female = field("Female");
    // Qt has already turned the Male box by now. With Female false and Male ticked, a click
    // unticks Male, Female becomes true here, and showMale sets Male to unticked again from the
    // field, so box and field agree.
    female.SetAsBoolean(!female.AsBoolean());
    showMale();
}

void PatientFile::showMale()
{
    // The data source can report changes before AddDetails has made the boxes.
    if (!xMale)
        return;
    bool female = false;
    bool known = false;
    if (Field *f = m_db->Active() ? m_db->FindField(QStringLiteral("Female")) : nullptr) {
        try {
            female = f->AsBoolean();
            // Set after the value was read, so a read that throws leaves `known` false.
            known = !f->IsNull();
        } catch (const std::exception &) {
        }
    }
    // A closed data set, an absent field, a null or an unreadable value all show Male ticked;
    // otherwise the box is the opposite of Female.
    xMale->setChecked(!known || !female);
}

void PatientFile::dataChanged(Field *changed)
{
    showMale();
    // A null `changed` means the row as a whole, as after opening, so showing a patient does not
    // recalculate his stored age. Setting Cust_Age below comes back into this method with another
    // field name and ends here, so there is no loop.
    if (!changed || changed->FieldName().compare(QStringLiteral("Birth_date"), Qt::CaseInsensitive) != 0)
        return;
    // The age follows the birth date; a date that is no day leaves it.
    try {
        if (const std::optional<int> age = PatientRules::AgeInYears(changed->AsInteger(), Today()))
            field("Cust_Age").SetAsInteger(*age);
    } catch (const std::exception &) {
    }
}

PatientEntry PatientFile::entryOfRow() const
{
    PatientEntry e;
    e.nameA = field("Cust_name").AsString();
    e.nameE = field("Cust_name_e").AsString();
    e.fileId = field("File_id").AsInteger();
    // A row being inserted has no earlier number, so the entry keeps its default. For an existing
    // row this is the number before the edit.
    if (m_db->State() != DataSetState::Insert)
        e.storedFileId = field("File_id").OldValue().toInt();
    // With 120 proposed, a box still holding 120 counts as provisional and a typed 500 does not.
    // The test for more than zero keeps a File_id of 0 from matching when nothing was proposed.
    e.provisionalFileId = m_provisionalFileId > 0 && e.fileId == m_provisionalFileId;
    // The editor asks while it was opened on a new patient and has saved none; the new form asks
    // while the row is being inserted. Correcting a patient after his first save raises no
    // question in either.
    e.askAboutName =
        m_kind == PatientForm::Editor ? m_openedNew && !SavedOnce() : m_db->State() == DataSetState::Insert;
    e.birthDate = field("Birth_date").AsInteger();
    e.phone = field("Phone").AsString();
    e.age = field("Cust_Age").AsInteger();
    e.checkBirthDate = SetupData.CheckBirthDate;
    return e;
}

// Reads the fields as they stand, so beforePost calls it after writing the checked values back.
patients::PatientRecord PatientFile::recordOfRow() const
{
    patients::PatientRecord r;
    // Taken as the raw units of the currency field. beforePost stores the server's number with
    // fromUnits, so the two conversions must stay a pair.
    r.Cust_id = field("Cust_id").AsCurrency().units();
    r.File_type = field("File_type").AsInteger();
    r.File_id = field("File_id").AsInteger();
    r.Cust_name = field("Cust_name").AsString();
    r.Cust_name_e = field("Cust_name_e").AsString();
    r.Reg_date = field("Reg_date").AsInteger();
    r.National_id = field("National_id").AsInteger();
    r.Birth_date = field("Birth_date").AsInteger();
    r.Cust_Age = field("Cust_Age").AsInteger();
    r.Female = field("Female").AsBoolean();
    r.Phone = field("Phone").AsString();
    r.Class_id = field("Class_id").AsInteger();
    r.Card_id = field("Card_id").AsString();
    r.Address = field("Address").AsString();
    r.Remarks = field("Remarks").AsString();
    r.Is_active = field("Is_active").AsBoolean();
    r.iAdjust = field("iAdjust").AsInteger();
    return r;
}

// Null means no box to focus: for None, and for the file type when the form has not called
// setFileTypeBox.
QWidget *PatientFile::focusOf(PatientFocus focus) const
{
    switch (focus) {
    case PatientFocus::ArabicName:
        return xCust_name;
    case PatientFocus::BirthDate:
        return xBirth_date;
    case PatientFocus::FileType:
        return m_fileTypeBox;
    case PatientFocus::None:
        break;
    }
    return nullptr;
}

// The whole save, in a fixed order: the form's hook, the checks, the checked values into the row,
// the server, and the server's numbers into the row. A refusal throws before the numbers are
// stored, so SavedOnce does not turn true because of it.
void PatientFile::beforePost()
{
    if (BeforeChecks)
        BeforeChecks();
    PatientEntry entry = entryOfRow();
    ServerChecks checks(*this);
    const PatientSaveVerdict verdict = PatientRules::CheckSave(m_kind, entry, checks, Today());
    if (!verdict.proceed) {
        // A refusal with message 0 has no text to show, so the post is ended silently.
        if (verdict.message == 0)
            throw SilentAbort();
        ShowErrorAbort(m_fx->GetBiString(verdict.message), focusOf(verdict.focus));
    }
    // CheckSave receives the entry as a changeable object. These four values are copied back so
    // that whatever it settled on is what the row shows and the server gets.
    field("Cust_name").SetAsString(entry.nameA);
    field("Cust_name_e").SetAsString(entry.nameE);
    field("Phone").SetAsString(entry.phone);
    field("Cust_Age").SetAsInteger(entry.age);

    patients::PatientRecord record = recordOfRow();
    if (m_db->State() == DataSetState::Insert)
        record.Cust_id = 0; // a new patient; the number shown was only a proposal
    if (entry.provisionalFileId)
        record.File_id = 0; // the server takes the next free number
    const patients::FileNumbering numbering = m_kind == PatientForm::Editor ? patients::FileNumbering::WithinFileType
                                                                            : patients::FileNumbering::OverAllPatients;
    // The form's own save, when set, takes the place of the patient service but must answer in the
    // same form, since both numbers are read from the answer below.
    const PatientSaveAnswer answer =
        SaveOnServer ? SaveOnServer(record, numbering) : SavePatientOnServer(record, numbering);
    if (!answer.ok())
        ShowErrorAbort(ServerRefusalText(answer.error) != answer.error ? ServerRefusalText(answer.error)
                                                                       : QStringLiteral("Error: ") + answer.error);
    // Written while the row is still in editing, so the post that follows keeps both numbers in
    // the local row.
    field("Cust_id").SetAsCurrency(Currency::fromUnits(answer.custId));
    field("File_id").SetAsInteger(answer.fileId);
    m_savedCustId = answer.custId;
    // The proposal is used up. If 120 were kept and the server had given 120, the next edit of
    // this patient would look provisional, and his record would be sent with file number 0.
    m_provisionalFileId = 0;
}
