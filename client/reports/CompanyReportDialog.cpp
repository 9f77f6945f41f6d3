// What the dialogs of the company, insurance and claims reports add.
#include "client/reports/CompanyReportDialog.h"

#include "client/reports/CompanyReportQueries.h"
#include "client/reports/ReportFilter.h"
#include "client/services/ListFills.h"
#include "platform/base/SilentAbort.h"
#include "toolkit/Captioned.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/VelDialogs.h"

#include <QAbstractItemView>
#include <QFile>
#include <QHBoxLayout>

using namespace CompanyReportQueries;

// Supplies the company, insurance and claims dialogs with messages, linked lists, paired radios
// and checks. The lists form a chain driven by their Change signals: an insurance company refills
// the companies, and a company refills its classes. Message ids double as refusal codes, so a
// dialog's setup must contain each id that its refusal function can return. The date and
// dropped-list tests only answer a question; what follows from the answer is decided by the
// caller.
TxBilingualItem CompanyReportMessage(int id)
{
    switch (id) {
    case InvalidCompany:
        return {id, QStringLiteral("الشركة غير صحيحة."), QStringLiteral("Invalid company.")};
    case InvalidClass:
        return {id, QStringLiteral("اسم فئة الشركة غير صحيح."), QStringLiteral("Invalid company class name.")};
    case InvalidInsurance:
        return {id, QStringLiteral("شركة التأمين غير صحيحة."), QStringLiteral("Invalid Insurance Company.")};
    // Any other id gets the date message under that same id, so an unknown number is not rejected
    // here.
    default:
        return ReportMessages::DateOrRange(id);
    }
}

// Adds the messages in the order of the ids and keeps each id, so message(id) can find the text
// later.
TxBiStrings CompanyReportMessages(std::initializer_list<int> ids)
{
    TxBiStrings messages;
    for (const int id : ids) {
        const TxBilingualItem item = CompanyReportMessage(id);
        messages.Add(item.ID, item.StrArabic, item.StrEnglish);
    }
    return messages;
}

QByteArray CompanyBuiltInLayout(const QString &templateName)
{
    // The library's resources are registered by the program that links it.
    Q_INIT_RESOURCE(company_reports);
    QFile builtIn(QStringLiteral(":/reports/company/%1.json").arg(templateName));
    // An empty result means that no built-in layout could be opened under this name.
    return builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : QByteArray();
}

bool AnyListDropped(const QList<TqalLookupCombo *> &lists)
{
    for (const TqalLookupCombo *list : lists) {
        // The view of a Qt combo box is its popup list, which is visible only while the list is
        // dropped down.
        if (list->view() && list->view()->isVisible())
            return true;
    }
    return false;
}

TqalLookupCombo *TCompanyReportDialog::addCompanyList()
{
    return addLookup(QStringLiteral("Company_id"), QStringLiteral("Company"), QStringLiteral("الشركة"),
                     CompanyListSql(), QStringLiteral("Contract_id"), QStringLiteral("Contract_Name_e"),
                     QStringLiteral("Contract_Name_a"));
}

TqalLookupCombo *TCompanyReportDialog::addClassList(TqalLookupCombo *companies)
{
    // Starts with an empty SQL text because the classes depend on the company; the handler
    // connected below supplies the query when the company changes.
    TqalLookupCombo *classes =
        addLookup(QStringLiteral("Class_id"), QStringLiteral("Class"), QStringLiteral("الفئة"), QString(),
                  QStringLiteral("Class_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    refillClassesOnChange(companies, classes, &ClassListSql);
    return classes;
}

TqalLookupCombo *TCompanyReportDialog::addInsuranceList()
{
    return addLookup(QStringLiteral("IC_id"), QStringLiteral("Insurance company"), QStringLiteral("شركة التأمين"),
                     InsuranceListSql(), QStringLiteral("IC_id"), QStringLiteral("Name_e"), QStringLiteral("Name_a"));
}

void TCompanyReportDialog::companiesFollowInsurance(TqalLookupCombo *insurance, TqalLookupCombo *companies)
{
    connect(insurance, &LookupComboBase::Change, companies, [insurance, companies] {
        // A text that names no insurance company lists none of its contracts.
        const QString code = insurance->Data().trimmed();
        // Either a blank text or a blank code empties the company list, so that the contracts of
        // an earlier choice are not left on offer.
        if (insurance->currentText().trimmed().isEmpty() || code.isEmpty()) {
            companies->Clear();
            return;
        }
        FillComboFromProvider(*companies, CompaniesOfInsuranceSql(code), QStringLiteral("Contract_id"),
                              QStringLiteral("Contract_Name_e"), QStringLiteral("Contract_Name_a"));
    });
}

TvelCheckBox *TCompanyReportDialog::addBoxFor(QWidget *control, const QString &name, const QString &captionE,
                                              const QString &captionA)
{
    TvelCheckBox *box = addCheckBox(name, captionE, captionA, control);
    box->setChecked(false);
    // Disabled directly, because a Qt check box that is already clear sends no toggle signal when
    // it is cleared again. Box and control therefore agree from the start.
    control->setEnabled(false);
    return box;
}

// Returns the radios in the order given, with the first one checked. Both sit in one row widget of
// their own, which keeps them exclusive of each other and apart from other radios in the dialog.
std::pair<TvelRadioButton *, TvelRadioButton *>
TCompanyReportDialog::addRadioPair(const QString &firstName, const QString &firstE, const QString &firstA,
                                   const QString &secondName, const QString &secondE, const QString &secondA)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("Layout"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = Captioned<TvelRadioButton>(row, firstName, firstE, firstA);
    auto *second = Captioned<TvelRadioButton>(row, secondName, secondE, secondA);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch();
    first->setChecked(true);
    addRow(nullptr, row);
    return {first, second};
}

// Turns a function that returns a message id into a check: 0 accepts the input, any other id shows
// that message. The map names the control to focus for an id. Both arguments are moved into the
// check because it outlives this call.
void TCompanyReportDialog::checkRefusal(std::function<int()> refusal, std::map<int, QWidget *> focus)
{
    addCheck([this, refusal = std::move(refusal), focus = std::move(focus)] {
        const int id = refusal();
        if (id == 0)
            return;
        const auto at = focus.find(id);
        // An id without an entry in the map is still refused, only with no control to focus.
        ShowErrorAbort(message(id), at == focus.end() ? nullptr : at->second);
    });
}

void TCompanyReportDialog::ignoreOkWhileDropped(QList<TqalLookupCombo *> lists)
{
    addCheck([lists = std::move(lists)] {
        // A check returns nothing, so returning normally lets Ok go on; throwing is what stops it,
        // here without a message.
        if (AnyListDropped(lists))
            throw SilentAbort();
    });
}

// False when the dialog has no date box at all, so a caller does not ask for a date that cannot be
// entered.
bool TCompanyReportDialog::dateBoxEmpty() const
{
    return DateRange && DateRange->text().trimmed().isEmpty();
}

bool TCompanyReportDialog::bothDatesEmpty() const
{
    return DatePair && DatePair->DateFrom->text().trimmed().isEmpty() && DatePair->DateTo->text().trimmed().isEmpty();
}

// Differs from bothDatesEmpty when one end is filled: with a start date and a blank end date this
// is true and bothDatesEmpty is false. Without a date pair both are false.
bool TCompanyReportDialog::anyDateEmpty() const
{
    return DatePair && (DatePair->DateFrom->text().trimmed().isEmpty() || DatePair->DateTo->text().trimmed().isEmpty());
}

// Looks only at the lists in m_cancelLists, which are separate from those given to
// ignoreOkWhileDropped; when there are none, Cancel is not ignored.
bool TCompanyReportDialog::cancelIgnored() const
{
    return AnyListDropped(m_cancelLists);
}
