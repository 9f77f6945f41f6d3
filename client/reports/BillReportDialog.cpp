// What the dialogs of the bill, voucher and income reports add.
#include "client/reports/BillReportDialog.h"

#include "client/reports/PrintRules.h"
#include "client/services/ListFills.h"
#include "common/ClientDates.h"
#include "common/SetupData.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/VelDialogs.h"

#include <QFile>
#include <QHBoxLayout>

namespace {

// Gives the bill, voucher and income dialogs their shared calculated fields, input rows, checks
// and layout choice. Each method that adds a calculated field creates it in db and stores a
// function in m_calcs, and the dataset's calculation handler later runs those functions on the
// current record. The deleted-records box and the layout radios stay null until their own add
// method is called, so the methods that read them test for that first.
WorkingCalendar workingCalendar()
{
    return {SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM};
}

// Ownership passes to the dataset with the move, which leaves the caller's pointer empty, so the
// kind is set through the reference that AddField returns.
Field &addCalculated(ClientDataSet &set, std::unique_ptr<Field> field)
{
    Field &added = set.AddField(std::move(field));
    added.SetFieldKind(FieldKind::Calculated);
    return added;
}

} // namespace

// Runs the functions in the order they were added, so a later one can read a field that an earlier
// one filled.
void TBillReportDialog::calculate(ClientDataSet &set)
{
    for (const auto &calc : m_calcs)
        calc(set);
}

void TBillReportDialog::addTimeText(const QString &name, const QString &timeField)
{
    addCalculated(db, std::make_unique<StringField>(name, 20));
    // Each add method assigns this same handler, so one of them alone is enough and repeating it
    // changes nothing.
    db.OnCalcFields = [this](ClientDataSet &set) { calculate(set); };
    // The names are captured by value because the function is kept in m_calcs and runs long after
    // this call has returned.
    m_calcs.push_back([name, timeField](ClientDataSet &set) {
        const Field &time = set.FieldByName(timeField);
        set.FieldByName(name).SetAsString(time.IsNull() ? QString()
                                                        : IntTimeToText(time.AsInteger(), workingCalendar()));
    });
}

void TBillReportDialog::addDateText(const QString &name, const QString &dateField)
{
    addCalculated(db, std::make_unique<StringField>(name, 20));
    db.OnCalcFields = [this](ClientDataSet &set) { calculate(set); };
    m_calcs.push_back([name, dateField](ClientDataSet &set) {
        const Field &date = set.FieldByName(dateField);
        // A null date becomes empty text and never reaches the formatter.
        set.FieldByName(name).SetAsString(date.IsNull() ? QString() : IntDateToSlashText(date.AsInteger()));
    });
}

// Reads Deleted and NetCost by name for each record, so the report's query must deliver both
// columns.
void TBillReportDialog::addCost()
{
    addCalculated(db, std::make_unique<CurrencyField>(QStringLiteral("Cost")));
    db.OnCalcFields = [this](ClientDataSet &set) { calculate(set); };
    m_calcs.push_back([](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("Cost"))
            .SetAsCurrency(PrintRules::BillCost(set.FieldByName(QStringLiteral("Deleted")).AsBoolean(),
                                                set.FieldByName(QStringLiteral("NetCost")).AsCurrency()));
    });
}

TqalLookupCombo *TBillReportDialog::addUserList(const QString &sql)
{
    return addLookup(QStringLiteral("User_id"), QStringLiteral("User"), QStringLiteral("المستخدم"), sql,
                     QStringLiteral("User_id"), QStringLiteral("User_name"), QStringLiteral("User_name"));
}

void TBillReportDialog::refillClassesOnChange(TqalLookupCombo *contracts, TqalLookupCombo *classes,
                                              QString (*classesSql)(const QString &contractCode))
{
    // Qt drops the connection when either list is destroyed, so the captured pointers are not used
    // after that.
    connect(contracts, &LookupComboBase::Change, classes, [contracts, classes, classesSql] {
        FillComboFromProvider(*classes, classesSql(contracts->Data()), QStringLiteral("Class_id"),
                              QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    });
}

TvelCheckBox *TBillReportDialog::addShowDeleted(const QString &variable)
{
    // Kept for setVariables, which needs the name later, when the report is run.
    m_showDeletedVariable = variable;
    m_showDeleted = addCheckBox(QStringLiteral("cbShowDeleted"), QStringLiteral("Show deleted records"),
                                QStringLiteral("عرض السجلات المحذوفة"));
    return m_showDeleted;
}

// Passes the box's state as the text "true" or "false"; a dialog without the box sets no variable.
void TBillReportDialog::setVariables(Report &report, const ReportPeriod &)
{
    if (m_showDeleted)
        report.setVariable(m_showDeletedVariable,
                           m_showDeleted->Checked() ? QStringLiteral("true") : QStringLiteral("false"));
}

// Puts both radios in one row widget of their own, since Qt makes radio buttons with the same
// parent exclude each other. One is checked at once, so there is a choice from the start.
void TBillReportDialog::addLayoutRadios()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("Layout"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    rbCompanyLayout = Captioned<TvelRadioButton>(row, QStringLiteral("rbCompanyLayout"), QStringLiteral("Company"),
                                                 QStringLiteral("شركات"));
    rbNormalLayout = Captioned<TvelRadioButton>(row, QStringLiteral("rbNormalLayout"), QStringLiteral("Normal"),
                                                QStringLiteral("عادي"));
    layout->addWidget(rbCompanyLayout);
    layout->addWidget(rbNormalLayout);
    layout->addStretch();
    rbCompanyLayout->setChecked(true);
    addRow(nullptr, row);
}

// Also false when the radios were never added, so false alone does not prove that "Normal" was
// chosen.
bool TBillReportDialog::companyLayout() const
{
    return rbCompanyLayout && rbCompanyLayout->isChecked();
}

void TBillReportDialog::useLayout(const ReportLayout &layout)
{
    // The library's resources are registered by the program that links it.
    Q_INIT_RESOURCE(bill_reports);
    QFile builtIn(QStringLiteral(":/reports/builtin/%1.json").arg(layout.templateName));
    // If the built-in template cannot be opened, an empty byte array is passed and the provider,
    // template name and dataset are still chosen.
    chooseLayout(layout.provider, layout.templateName, layout.reportDataset,
                 builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : QByteArray());
}

ReportDialogSetup UserIncomeSetup(const QString &number, const QString &captionA)
{
    ReportDialogSetup s;
    s.number = number;
    s.captionA = captionA;
    s.size = QSize(440, 200);
    // The ids 1 and 4 must stay the same as those that addUserIncomeInputs gives to its checks.
    s.messages = TxBiStrings{ReportMessages::DateOrRange(1), ReportMessages::InvalidUser(4)};
    return s;
}

TqalLookupCombo *TBillReportDialog::addUserIncomeInputs(const QString &usersSql)
{
    addDateRange();
    TqalLookupCombo *users = addUserList(usersSql);
    addLayoutRadios();
    checkDateNotEmpty(1);
    checkUserNamed(users, 4);
    return users;
}

// Tests the visible text, not the chosen code; a text of blanks counts as empty.
void TBillReportDialog::checkUserNamed(TqalLookupCombo *users, int messageId)
{
    addCheck([this, users, messageId] {
        if (users->currentText().trimmed().isEmpty())
            ShowErrorAbort(message(messageId));
    });
}
