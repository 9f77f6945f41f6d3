// The e-claims navigator's window.
#include "client/diagnostics/Waseel_Navigator.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/RightsChecks.h"
#include "client/core/ScreenHost.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "client/diagnostics/EClaimCalls.h"
#include "client/diagnostics/FormHelpers.h"
#include "client/services/ListFills.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridColumn.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace WaseelNavigatorRules;
using namespace billing;

namespace {

// Searches an insurance company's invoices, lets the user tick them and sends the ticked ones one
// by one as claims, or prints the rows. The search boxes become a query that fills m_grid, and
// that dataset feeds the grid, the ticks, the sending and the report. A grid row is one service of
// an invoice, while ticks and claims go by whole invoice, so setChecks and checkedInvoices work by
// Bill_id. Open must run before the window is shown, since it fills the company list. m_searching
// and m_searchOk decide whether coming back to the window searches again.
const QString screenKey = QStringLiteral("Waseel_Navigator");
const QString providerName = QStringLiteral("Waseel_Navigator");

// Built anew at each call, so it follows the current setup values.
WorkingCalendar workingCalendar()
{
    return {SetupData.UseHijri, SetupData.iHijriAdjust, SetupData.TimeAM_PM};
}

// Report 460_Claim over the grid's rows.
class TRep460Claim : public TDiagnosticsPrint
{
public:
    explicit TRep460Claim(ClientDataSet &rows) { bind(QStringLiteral("db"), rows); }

    void run(const QString &title)
    {
        bool builtIn = false;
        // A failed load ends the run only if builtIn is still false; with builtIn set the report
        // goes on to its title and display.
        if (!loadTemplate(QStringLiteral("460_Claim"), &builtIn) && !builtIn)
            return;
        m_report.setTextVariable(QStringLiteral("_Title"), title);
        show();
    }
};

} // namespace

const TxBiStrings &TWaseelNavigator::Strings()
{
    // Texts 1 to 3 come from the functions that also word the messages shown at run time, so the
    // two cannot drift apart. Text 3 is the run summary worked out for a sample run.
    static const TxBiStrings strings{
        {1, SearchFaultText(SearchFault::NoInsuranceCompany, true),
         SearchFaultText(SearchFault::NoInsuranceCompany, false)},
        {2, EClaimBuilder::faultText(EClaimBuildFault::NoFirmName, true),
         EClaimBuilder::faultText(EClaimBuildFault::NoFirmName, false)},
        {3, RunText({1, 0, 0, {}, 0}, true), RunText({1, 0, 0, {}, 0}, false)},
        {4, QStringLiteral("فشل إرسال السجلات."), QStringLiteral("Record sent failed.")},
    };
    return strings;
}

TWaseelNavigator::TWaseelNavigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WaseelNavigator"));
    // ShowWaseelNavigator keeps no pointer to the window, so closing it has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid.SetName(QStringLiteral("cdsGrid"));
    m_ds.SetDataSet(&m_grid);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(Strings());
    // Both captions must be set before build(), which reads them back for the caption panel.
    Fx->setCaption_e(QStringLiteral("Waseel navigator"));
    Fx->setCaption_a(QStringLiteral("مستعرض مطالبات وصيل"));
    build();
    resize(1000, 600);
}

TWaseelNavigator::~TWaseelNavigator()
{
    // Members are destroyed before the QWidget base deletes the child controls. Without this step
    // the controls would outlive the m_grid and m_ds they are attached to.
    DetachDataControls(this);
}

void TWaseelNavigator::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    buildSearchBox(layout);

    auto *bar = new QHBoxLayout;
    // Wraps a button's action so that a pending row edit is settled before the action reads or
    // changes the rows. If savePending throws, the action does not run.
    const auto saving = [this](auto &&f) {
        return [this, f] {
            savePending();
            f();
        };
    };
    btnSelectAll =
        NewBarButton(this, "btnSelectAll", "Select All", "تحديد الكل", {}, saving([this] { CheckAll(true); }));
    btnDeselectAll =
        NewBarButton(this, "btnDeselectAll", "Deselect All", "إلغاء التحديد", {}, saving([this] { CheckAll(false); }));
    btnPrint = NewBarButton(this, "btnPrint", "Report", "تقرير", QKeyCombination(Qt::Key_F10),
                            saving([this] { PrintClaims(); }));
    btnSend = NewBarButton(this, "btnSend", "Send", "إرسال", {}, saving([this] { SendSelectedClaims(); }));
    btnClose = NewBarButton(this, "btnClose", "Close", "إغلاق", QKeyCombination(Qt::Key_Escape), [this] { close(); });
    lbCount = new QLabel(QStringLiteral(" "), this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    for (QWidget *w : {static_cast<QWidget *>(btnSelectAll), static_cast<QWidget *>(btnDeselectAll),
                       static_cast<QWidget *>(btnPrint), static_cast<QWidget *>(btnSend)})
        bar->addWidget(w);
    bar->addWidget(lbCount);
    bar->addStretch();
    bar->addWidget(btnClose);
    layout->addLayout(bar);
    buildGrid(layout);
    // Comes last, when the search box, the toolbar and the grid all exist.
    Fx->Loaded();
}

void TWaseelNavigator::buildSearchBox(QVBoxLayout *layout)
{
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("gbSearch"));
    auto *g = new QGridLayout(box);
    const auto label = [this](const char *name, const char *english, const char *arabicText) {
        return Captioned<TvelLabel>(this, QString::fromLatin1(name), QString::fromUtf8(english),
                                    QString::fromUtf8(arabicText));
    };
    cbInsurance = new TqalLookupCombo(this);
    cbInsurance->setObjectName(QStringLiteral("cbInsurance"));
    cbInsurance->setMinimumWidth(240);
    xFileNo = new TvelEdit(this);
    xFileNo->setObjectName(QStringLiteral("xFileNo"));
    xName = new TvelEdit(this);
    xName->setObjectName(QStringLiteral("xName"));
    xDateFrom = new TvelEditButton(this);
    xDateFrom->setObjectName(QStringLiteral("xDateFrom"));
    xDateTo = new TvelEditButton(this);
    xDateTo->setObjectName(QStringLiteral("xDateTo"));
    g->addWidget(label("lbInsurance", "Insurance Company :", "شركة التأمين :"), 0, 0);
    g->addWidget(cbInsurance, 0, 1);
    g->addWidget(label("lbFileNo", "File No. :", "رقم الملف :"), 0, 2);
    g->addWidget(xFileNo, 0, 3);
    g->addWidget(label("lbName", "Patient name :", "اسم المريض :"), 0, 4);
    g->addWidget(xName, 0, 5);
    g->addWidget(label("lbDateFrom", "Date from :", "من تاريخ :"), 1, 0);
    g->addWidget(xDateFrom, 1, 1);
    g->addWidget(label("lbDateTo", "Date to :", "إلى تاريخ :"), 1, 2);
    g->addWidget(xDateTo, 1, 3);
    btnSearch = NewBarButton(this, "btnSearch", "Search", "بحث", QKeyCombination(Qt::Key_F3), [this] {
        savePending();
        SearchClaimBills();
    });
    // Empties the conditions only; the rows found earlier stay in the grid. With the company
    // blank, changeEvent no longer searches by itself either.
    btnReset = NewBarButton(this, "btnReset", "Reset", "مسح", {}, [this] {
        cbInsurance->setData(QString());
        for (TvelEdit *e : {xFileNo, xName, static_cast<TvelEdit *>(xDateFrom), static_cast<TvelEdit *>(xDateTo)})
            e->clear();
    });
    g->addWidget(btnSearch, 1, 4);
    g->addWidget(btnReset, 1, 5);
    g->setColumnStretch(6, 1);
    // The picked day goes through SetDate, so a picker that gives 0 leaves the typed text alone.
    connect(xDateFrom, &TvelEditButton::OnButtonClick, this,
            [this] { RunGuarded([this] { SetDate(true, PickDateToday(SetupData.UseHijri)); }); });
    connect(xDateTo, &TvelEditButton::OnButtonClick, this,
            [this] { RunGuarded([this] { SetDate(false, PickDateToday(SetupData.UseHijri)); }); });
    layout->addWidget(box);
}

void TWaseelNavigator::buildGrid(QVBoxLayout *layout)
{
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    // A null fieldA means that both languages show the same field; only the patient name has a
    // field for each.
    const auto column = [this](const char *fieldE, const char *fieldA, const char *english, const char *arabicText,
                               int width) {
        GridColumn &c = G->AddColumn();
        c.FieldName_e = QString::fromLatin1(fieldE);
        c.FieldName_a = QString::fromLatin1(fieldA ? fieldA : fieldE);
        c.Caption_e = QString::fromUtf8(english);
        c.Caption_a = QString::fromUtf8(arabicText);
        c.SetWidth(width);
        // This covers the tick column too: ticks change through setChecks, never by typing in a
        // cell, so that all rows of an invoice change together.
        c.ReadOnly = true;
    };
    column("Checked", nullptr, "Send", "إرسال", 60);
    column("Bill_id", nullptr, "Invoice", "الفاتورة", 65);
    column("Bill_date", nullptr, "Date", "التاريخ", 85);
    column("File_id", nullptr, "File No.", "رقم الملف", 65);
    column("Full_Cust_name_e", "Full_Cust_name", "Patient name", "اسم المريض", 200);
    column("Insurance_id", nullptr, "Member No.", "رقم العضوية", 100);
    column("ProcName", nullptr, "Service", "الخدمة", 200);
    column("qTY", nullptr, "Qty", "الكمية", 45);
    column("Unit_price", nullptr, "Price", "السعر", 70);
    column("PROC_CO_disc", nullptr, "Company share", "حصة الشركة", 90);
    column("DxCode", nullptr, "Diagnosis", "التشخيص", 70);
    G->ColumnsChanged();
    G->SetDataSource(&m_ds);
    G->SetReadOnly(true);
    SetCheckColumns(*G, QStringLiteral("Checked"));
    // SelectedField is tested before use, as the grid may have no current field.
    const auto inCheckColumn = [this] {
        return m_grid.Active() && !m_grid.IsEmpty() && G->SelectedField()
               && G->SelectedField()->FieldName().compare(QLatin1String("Checked"), Qt::CaseInsensitive) == 0;
    };
    G->OnKeyDown = [this, inCheckColumn](GridEngine &, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == 0 || !inCheckColumn())
            return;
        // These keys keep their own work even in the tick column: moving about, closing (Escape),
        // printing (F10) and searching (F3).
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right
            || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End
            || key == Qt::Key_Escape || key == Qt::Key_F10 || key == Qt::Key_F3)
            return;
        // Marks the key as used, so the grid does not act on it as well as toggling the tick.
        key = 0;
        ToggleCurrent();
    };
    connect(G, &QAbstractItemView::doubleClicked, this, [this, inCheckColumn] {
        if (inCheckColumn())
            RunGuarded([this] { ToggleCurrent(); });
    });
    layout->addWidget(G, 1);
}

void TWaseelNavigator::Open()
{
    ColorFormGrids(this);
    // Filled at opening and not in the constructor, because this step needs the provider to
    // answer.
    FillComboFromProvider(*cbInsurance, InsuranceListSql(), QStringLiteral("IC_id"), QStringLiteral("Name_e"),
                          QStringLiteral("Name_a"));
    xDateFrom->clear();
    xDateTo->clear();
}

void TWaseelNavigator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Coming back to the window searches again while a company is chosen.
    // Coming back after a search that failed does not search again, so its
    // message cannot come back at every activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_searchOk && !m_searching
        && !cbInsurance->DataIsBlank() && QApplication::activeModalWidget() == nullptr)
        RunGuarded([this] { SearchClaimBills(); });
}

Search TWaseelNavigator::typedSearch() const
{
    // Passes the texts on as typed; SearchWhere judges them. A blank company becomes 0. The values
    // are matched by position, so their order must follow the fields of Search.
    return {cbInsurance->DataIsBlank() ? 0 : cbInsurance->Data().toInt(),
            xFileNo->text(),
            xName->text(),
            xDateFrom->text(),
            xDateTo->text(),
            SetupData.iHijriAdjust};
}

void TWaseelNavigator::SetDate(bool from, int date)
{
    // 0 means that no day was picked.
    if (date != 0)
        (from ? xDateFrom : xDateTo)->setText(IntDateToSlashText(date));
}

void TWaseelNavigator::SearchClaimBills()
{
    const SearchConditions conditions = SearchWhere(typedSearch(), Vel::AppRightToLeft());
    if (conditions.fault != SearchFault::None) {
        // Any fault other than a missing company or a bad file number puts the focus on the first
        // date box.
        QWidget *focus = conditions.fault == SearchFault::NoInsuranceCompany ? static_cast<QWidget *>(cbInsurance)
                         : conditions.fault == SearchFault::BadFileNumber    ? static_cast<QWidget *>(xFileNo)
                                                                             : static_cast<QWidget *>(xDateFrom);
        // Set before the message, since the abort leaves the method here. It also keeps the next
        // activation from repeating the same message.
        m_searchOk = false;
        ShowErrorAbort(SearchFaultText(conditions.fault, Vel::AppRightToLeft()), focus);
    }
    m_searching = true;
    ClientDataSet *grid = &m_grid;
    OpenRemoteDataSet(grid, providerName, SearchSql(conditions.where));
    m_searching = false;
    // An inactive dataset is how a failed read shows itself here; the flag then blocks the search
    // on activation until a later one succeeds.
    m_searchOk = m_grid.Active();
    if (!m_grid.Active()) {
        lbCount->setText(QStringLiteral(" "));
        return;
    }
    // setChecks writes this field, so it must accept changes; the step is repeated after each
    // successful read.
    m_grid.FieldByName(QStringLiteral("Checked")).SetReadOnly(false);
    // Bill_date holds the day as an integer and is turned into slash text for display only; the
    // stored value stays as it is, and null shows as blank.
    m_grid.FieldByName(QStringLiteral("Bill_date")).OnGetText = [](Field &f, QString &text, bool) {
        text = f.IsNull() ? QString() : IntDateToSlashText(f.AsInteger());
    };
    SetCheckColumns(*G, QStringLiteral("Checked"));
    m_grid.UpdateControls();
    lbCount->setText(CountText(m_grid.RecordCount()));
}

void TWaseelNavigator::savePending()
{
    // Ends an edit still open on the current row, so that later steps meet settled rows.
    if (m_grid.Active())
        m_grid.CheckBrowseMode();
}

// Sets the tick on each row that `which` accepts. It moves the dataset's own cursor from first row
// to last, so it keeps the place and holds back the controls meanwhile.
void TWaseelNavigator::setChecks(const std::function<bool(const ClientDataSet &)> &which, bool checked)
{
    if (!m_grid.Active() || m_grid.IsEmpty())
        return;
    savePending();
    const Bookmark here = m_grid.GetBookmark();
    m_grid.DisableControls();
    try {
        for (m_grid.First(); !m_grid.Eof(); m_grid.Next()) {
            if (!which(m_grid))
                continue;
            Field &flag = m_grid.FieldByName(QStringLiteral("Checked"));
            // Rows already in the wanted state are skipped, which spares them a needless edit and
            // post.
            if (flag.AsBoolean() == checked)
                continue;
            m_grid.Edit();
            flag.SetAsBoolean(checked);
            m_grid.Post();
        }
        // Back to the user's row before the controls are switched on again, so the grid does not
        // show the walk.
        m_grid.GotoBookmark(here);
    } catch (...) {
        // Each DisableControls needs its EnableControls; without this one a failed post would
        // leave the grid frozen. The error then goes on to the caller.
        m_grid.EnableControls();
        throw;
    }
    m_grid.EnableControls();
}

void TWaseelNavigator::CheckAll(bool checked)
{
    setChecks([](const ClientDataSet &) { return true; }, checked);
}

void TWaseelNavigator::ToggleCurrent()
{
    if (!m_grid.Active() || m_grid.IsEmpty())
        return;
    // Both values are read before the walk in setChecks moves the cursor. The current row decides
    // for the whole invoice: if invoice 501 has three rows and the current one is unticked, all
    // three become ticked.
    const int bill = m_grid.FieldByName(QStringLiteral("Bill_id")).AsInteger();
    const bool checked = !m_grid.FieldByName(QStringLiteral("Checked")).AsBoolean();
    setChecks(
        [bill](const ClientDataSet &row) { return row.FieldByName(QStringLiteral("Bill_id")).AsInteger() == bill; },
        checked);
}

QList<int> TWaseelNavigator::checkedInvoices()
{
    QList<int> invoices;
    if (!m_grid.Active())
        return invoices;
    // Goes through the rows by index inside a scope object, so the user's current row is not
    // moved. Each invoice is taken once, in grid order: ticked rows 501, 501, 502 give 501, 502.
    for (int row = 0; row < m_grid.RowCount(); ++row) {
        ClientDataSet::ActiveRecordScope scope(m_grid, row);
        const int bill = m_grid.FieldByName(QStringLiteral("Bill_id")).AsInteger();
        if (m_grid.FieldByName(QStringLiteral("Checked")).AsBoolean() && !invoices.contains(bill))
            invoices.append(bill);
    }
    return invoices;
}

RunSummary TWaseelNavigator::SendSelectedClaims()
{
    RunSummary run;
    // The server builds each claim from the invoice's stored rows.
    const QList<int> invoices = checkedInvoices();
    if (SetupData.FirmInfo.FirmName.trimmed().isEmpty())
        ShowErrorAbort(EClaimBuilder::faultText(EClaimBuildFault::NoFirmName, Vel::AppRightToLeft()));
    if (invoices.isEmpty())
        ShowErrorAbort(EClaimBuilder::faultText(EClaimBuildFault::NothingChecked, Vel::AppRightToLeft()));
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        const QString claimNo = QString::number(invoices[i]);
        EClaimStageAnswer answer;
        // An exception becomes a Failed answer, so that a broken call and a refusal by the server
        // are counted and reported in the same way.
        try {
            answer = EClaimCalls::StageClaim(invoices[i]);
        } catch (const std::exception &e) {
            answer.outcome = EClaimStaged::Failed;
            answer.message = QString::fromUtf8(e.what());
        }
        switch (answer.outcome) {
        case EClaimStaged::Staged:
            ++run.staged;
            break;
        case EClaimStaged::LinesAdded:
            ++run.completed;
            break;
        case EClaimStaged::NothingNew:
            ++run.unchanged;
            break;
        case EClaimStaged::Refused:
        case EClaimStaged::Failed:
            run.faults << claimNo + QStringLiteral(": ") + answer.message;
            // Counts the invoices never tried: with five invoices and a fault at the third, i is 2
            // and 5 - 2 - 1 leaves 2. The faulty one is listed in faults instead.
            run.notSent = int(invoices.size() - i - 1);
            break;
        }
        // The break inside the switch leaves only the switch, so the loop needs its own test to
        // stop at the first fault. Claims handled before it keep their counts in the summary.
        if (!run.faults.isEmpty())
            break;
    }
    // Either message tells the whole run, including what went through before a fault.
    if (RunFailed(run))
        ShowError(RunText(run, Vel::AppRightToLeft()));
    else
        ShowMsg(RunText(run, Vel::AppRightToLeft()));
    return run;
}

void TWaseelNavigator::PrintClaims()
{
    if (!m_grid.Active() || m_grid.IsEmpty())
        return;
    const Search s = typedSearch();
    // A blank date box gives 0 without being parsed, so an open-ended period still gets a title.
    const auto day = [](const QString &text) { return text.trimmed().isEmpty() ? 0 : ParseIntDate(text); };
    // A local object bound to m_grid itself, so it lasts only until run() returns.
    TRep460Claim unit(m_grid);
    unit.run(ReportTitle(day(s.dateFrom), day(s.dateTo), workingCalendar(), Vel::AppRightToLeft()));
}

void ShowWaseelNavigator()
{
    // Without the right the call ends before a window is built. With it, each call makes a new
    // window.
    if (!CheckOpen(screenKey))
        return;
    auto *form = new TWaseelNavigator;
    form->setWindowFlag(Qt::Window);
    form->Open();
    form->show();
}
