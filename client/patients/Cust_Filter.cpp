// The filter dialog of the patient files browser.
#include "client/patients/Cust_Filter.h"

#include "client/core/CaptionPanel.h"
#include "client/core/DatePickers.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/PatientConditions.h"
#include "client/services/ListFills.h"
#include "common/DateRangePick.h"
#include "common/SetupData.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// Collects the choices for filtering the patient list and turns them into one condition text.
// AskForCustFilter is the way in: it calls Load to fill the lists before the dialog runs, and
// reads the file type and condition only after it was accepted. Ok passes the boxes to
// PatientConditions::CustFilterCondition, and a refusal there leaves the dialog open. The class
// list depends on the chosen company and is filled again whenever that changes.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {TCustFilter::MsgNoFileType, QStringLiteral("من فضلك حدد نوع الملف."),
         QStringLiteral("Please specify file type.")},
    };
    return table;
}

int codeOf(const TqalLookupCombo *combo)
{
    // 0 stands for nothing chosen throughout this dialog; a value that is not a number also
    // becomes 0, as toInt does.
    return combo->DataIsBlank() ? 0 : combo->Data().toInt();
}

} // namespace

// The calendar setting is read each time a date is picked, not when the dialog is built.
TCustFilter::TCustFilter(QWidget *parent)
    : QDialog(parent), PickDateFn([] { return PickDateToday(SetupData.UseHijri); })
{
    setObjectName(QStringLiteral("CustFilter"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("  Patients filter"));
    Fx->setCaption_a(QStringLiteral("  تصفية المرضى"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    auto *grid = new QGridLayout;
    int row = 0;
    // The name serves twice, as the box's object name and, after "lb", as its label's. The row
    // moves on only after the box is placed, so label and box share it and the calls below set the
    // order on screen: file type is row 0, nationality row 4. Company and class follow without
    // labels in rows 5 and 6.
    const auto line = [&](const char *name, const char *english, const char *arabic, QWidget *box) {
        box->setObjectName(QString::fromLatin1(name));
        grid->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lb") + QLatin1String(name),
                                             QString::fromUtf8(english), QString::fromUtf8(arabic)),
                        row, 0);
        grid->addWidget(box, row++, 1);
    };
    line("cbFileType", "File type :", "نوع الملف :", cbFileType = new TqalLookupCombo(this));
    line("xFileNumbers", "File numbers :", "أرقام الملفات :", xFileNumbers = new TvelEdit(this));
    line("xRegDate", "Reg. date :", "تاريخ التسجيل :", xRegDate = new TvelEditButton(this));
    line("xName", "Patient name :", "اسم المريض :", xName = new TvelEdit(this));
    line("cbNational", "Nationality :", "الجنسية :", cbNational = new TqalLookupCombo(this));
    cbCompany = new TqalLookupCombo(this);
    cbCompany->setObjectName(QStringLiteral("cbCompany"));
    cbClass = new TqalLookupCombo(this);
    cbClass->setObjectName(QStringLiteral("cbClass"));
    grid->addWidget(cbCompany, row++, 1);
    grid->addWidget(cbClass, row++, 1);
    layout->addLayout(grid);
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));
    connect(btnOk, &TvelBitBtn::Click, this, [this] {
        // While a drop-down list is showing, OK does nothing, so a choice still being made there
        // is not cut short. Cancel is held back in the same way.
        if (!listOpen())
            Ok();
    });
    connect(btnCancel, &TvelBitBtn::Click, this, [this] {
        if (!listOpen())
            reject();
    });
    connect(cbCompany, &LookupComboBase::Change, this, [this] { CompanyChanged(); });
    connect(xRegDate, &TvelEditButton::OnButtonClick, this, [this] { PickDate(); });
    Fx->setOnActivate([this](QObject *) { xName->setFocus(); });
    Fx->Loaded();
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

bool TCustFilter::listOpen() const
{
    // The boxes are listed by hand; a further combo must be added here, or OK and Cancel would act
    // while its list is open.
    for (const TqalLookupCombo *c : {cbFileType, cbNational, cbCompany, cbClass})
        if (c->view() && c->view()->isVisible())
            return true;
    return false;
}

void TCustFilter::Load()
{
    const auto fill = [](TqalLookupCombo *c, const QString &sql, const char *code) {
        FillComboFromProvider(*c, sql, QString::fromLatin1(code), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    };
    fill(cbFileType, PatientConditions::FilterFileTypesSql(), "Item_id");
    fill(cbNational, PatientConditions::FilterNationalsSql(), "Item_id");
    fill(cbCompany, PatientConditions::FilterCompaniesSql(), "Company_id");
    // Called directly so that the class list is filled at the start, with company code 0 while
    // none is chosen, without relying on a Change signal.
    CompanyChanged();
}

void TCustFilter::CompanyChanged()
{
    // Drops the class chosen under the previous company, which would otherwise be combined with
    // the new one in the condition.
    cbClass->Clear();
    FillComboFromProvider(*cbClass, PatientConditions::FilterClassesSql(codeOf(cbCompany)), QStringLiteral("Class_id"),
                          QStringLiteral("Name_e"), QStringLiteral("Name_a"));
}

void TCustFilter::PickDate()
{
    const int picked = PickDateFn();
    // 0 means no day was picked, and the box keeps its text. Otherwise the present text goes in
    // along with the day, because the box holds a range and not just a single date.
    if (picked != 0)
        xRegDate->setText(DateRangeAfterPick(xRegDate->text(), picked));
}

int TCustFilter::FileType() const
{
    return codeOf(cbFileType);
}

void TCustFilter::Ok()
{
    // New file numbers are counted within a file type, so a number such as 15 says little without
    // its type. Spaces alone count as no numbers.
    if (!xFileNumbers->text().trimmed().isEmpty() && FileType() == 0)
        ShowErrorAbort(Fx->GetBiString(MsgNoFileType), cbFileType);
    PatientConditions::CustFilterInput in;
    in.fileType = FileType();
    in.fileNumbers = xFileNumbers->text();
    in.regDates = xRegDate->text();
    in.name = xName->text();
    in.nationality = codeOf(cbNational);
    in.company = codeOf(cbCompany);
    in.classId = codeOf(cbClass);
    in.adjust = SetupData.iHijriAdjust;
    const PatientConditions::CustFilterResult r = PatientConditions::CustFilterCondition(in, Vel::AppRightToLeft());
    // The refusal carries its text in both languages. The condition is stored only past this
    // point, so a refused filter never reaches m_condition.
    if (!r.ok())
        ShowErrorAbort(Vel::LangText(r.errorA, r.errorE));
    m_condition = r.condition;
    accept();
}

bool AskForCustFilter(int &fileType, QString &condition)
{
    // Emptied before the dialog opens, so a cancelled dialog leaves the condition empty but the
    // caller's fileType unchanged. The returned bool is what tells a cancel from an accepted
    // filter.
    condition.clear();
    TCustFilter dialog(QApplication::activeWindow());
    dialog.Load();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // 0 when the dialog was accepted without a file type.
    fileType = dialog.FileType();
    condition = dialog.Condition();
    return true;
}
