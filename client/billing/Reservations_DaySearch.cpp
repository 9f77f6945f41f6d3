// The search page of the reservations screen: the search boxes and their
// result list, and the search, print, delete and conversion of the
// reservations found.
#include "client/billing/Reservations_Day.h"
#include "client/billing/Reservations_DayParts.h"

#include "client/billing/Rep_423.h"
#include "client/billing/ReservationCalls.h"
#include "client/billing/Reservations_DayRules.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/core/DatePickers.h"
#include "client/core/RemoteCallError.h"
#include "client/core/SettingsCalendar.h"
#include "client/patients/Cust_Select.h"
#include "client/patients/PatientLists.h"
#include "common/SetupData.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace reservationsday;

// Builds the page where reservations are searched, and carries out what its buttons do.
// SearchInput gathers the boxes into one record, ReservationSearch::Build turns that into a
// condition and a title, and Search loads the rows into db2, which G2 shows through m_ds2.
// Deleting and converting work on the current row of db2, while printing builds its condition from
// the boxes again. A picked patient or date is kept as a number in a member beside the text shown
// for it, so the two have to be changed together.
QWidget *TResByDay::buildSearchPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    // The button is taken as a reference to the pointer, so each call fills the member itself,
    // which the page's other methods then use. The buttons stand in the bar in the order of these
    // calls.
    const auto button = [&](TvelSpeedButton *&b, const char *name, const char *english, const char *arabic,
                            QKeyCombination key, std::function<void()> action) {
        b = NewBarButton(this, name, english, arabic, key, std::move(action));
        b->setMinimumWidth(64);
        bar->addWidget(b);
    };
    button(btnEdit2, "btnEdit2", "Edit", "تعديل", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
           [this] { checkRight("Edit"); });
    btnEdit2->setVisible(false);
    button(btnSearch, "btnSearch", "Search", "بحث", QKeyCombination(Qt::Key_Return), [this] { Search(); });
    button(btnDelete2, "btnDelete2", "Delete", "حذف", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
           [this] { SearchDelete(); });
    button(btnClear, "btnClear", "Search Clear", "مسح البحث", QKeyCombination(Qt::ControlModifier, Qt::Key_E),
           [this] { SearchClear(); });
    button(btnToInvoice2, "btnToInvoice2", "Res. to Invoice", "تحويل لفاتورة", QKeyCombination(Qt::Key_F11),
           [this] { SearchToInvoice(); });
    button(btnPrint2, "btnPrint2", "Print", "طباعة", QKeyCombination(Qt::Key_F10), [this] { SearchPrint(); });
    bar->addStretch();
    LCount = new TvelLabel(page);
    LCount->setObjectName(QStringLiteral("LCount"));
    bar->addWidget(LCount);
    layout->addLayout(bar);

    auto *form = new QGridLayout;
    const auto check = [&](TvelCheckBox *&c, const char *name, const char *english, const char *arabic) {
        c = Captioned<TvelCheckBox>(page, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    const auto edit = [&](TvelEdit *&e, const char *name, bool readOnly = false) {
        e = new TvelEdit(page);
        e->setObjectName(field(name));
        e->setReadOnly(readOnly);
        e->setMinimumWidth(90);
    };
    // Puts the two ends of a range on one panel with the caption "To" between them, each followed
    // by its extra widget if one is given. The widgets are moved from the page to the panel, so
    // they must already exist: the edit and picker calls below have to come before the pair calls.
    const auto pair = [&](const char *name, TvelEdit *a, TvelEdit *b, QWidget *extraA = nullptr,
                          QWidget *extraB = nullptr) {
        auto *panel = new QWidget(page);
        panel->setObjectName(field(name));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        a->setParent(panel);
        b->setParent(panel);
        row->addWidget(a);
        if (extraA) {
            extraA->setParent(panel);
            row->addWidget(extraA);
        }
        row->addWidget(Captioned<TvelLabel>(panel, QString::fromLatin1(name) + QStringLiteral("To"),
                                            QStringLiteral("To"), QStringLiteral("إلى")));
        row->addWidget(b);
        if (extraB) {
            extraB->setParent(panel);
            row->addWidget(extraB);
        }
        row->addStretch();
        return panel;
    };
    const auto picker = [&](TvelSpeedButton *&b, const char *name) {
        b = new TvelSpeedButton(page);
        b->setObjectName(field(name));
        b->setText(QStringLiteral("..."));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    };
    check(cbResNo, "cbResNo", "Res No", "رقم الحجز");
    check(cbDate, "cbDate", "Date", "التاريخ");
    check(cbTime, "cbTime", "Time range :", "فترة الوقت :");
    edit(xResFrom, "xResFrom");
    edit(xResTo, "xResTo");
    // The date boxes are read-only because the search also takes the dates as numbers from
    // m_searchDateFrom and m_searchDateTo. Typed text would no longer agree with those numbers;
    // SearchPickDate sets both.
    edit(xDateFrom, "xDateFrom", true);
    edit(xDateTo, "xDateTo", true);
    edit(xTimeFrom, "xTimeFrom");
    edit(xTimeTo, "xTimeTo");
    edit(xPatient, "xPatient");
    picker(btnDateFrom, "btnDateFrom");
    picker(btnDateTo, "btnDateTo");
    picker(btnPatient2, "btnPatient2");
    QWidget *resPanel = pair("pnResNo", xResFrom, xResTo);
    QWidget *datePanel = pair("pnDate", xDateFrom, xDateTo, btnDateFrom, btnDateTo);
    QWidget *timePanel = pair("pnTime", xTimeFrom, xTimeTo);
    // Each check box gets the whole panel as its control, not a single edit, so both ends of the
    // range and the date buttons belong to it.
    cbResNo->setControl(resPanel);
    cbDate->setControl(datePanel);
    cbTime->setControl(timePanel);
    cbClinic2 = new TqalLookupCombo(page);
    cbClinic2->setObjectName(QStringLiteral("cbClinic2"));
    cbDoctor2 = new TqalLookupCombo(page);
    cbDoctor2->setObjectName(QStringLiteral("cbDoctor2"));
    const auto label = [&](const char *name, const char *english, const char *arabic) {
        return Captioned<TvelLabel>(page, field(name), QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    form->addWidget(cbResNo, 0, 0);
    form->addWidget(resPanel, 0, 1);
    form->addWidget(cbDate, 1, 0);
    form->addWidget(datePanel, 1, 1);
    form->addWidget(cbTime, 2, 0);
    form->addWidget(timePanel, 2, 1);
    form->addWidget(label("lbClinic2", "Clinic", "العيادة"), 0, 2);
    form->addWidget(cbClinic2, 0, 3);
    form->addWidget(label("lbDoctor2", "Physician", "الطبيب"), 1, 2);
    form->addWidget(cbDoctor2, 1, 3);
    form->addWidget(label("lbPatient2", "Patient", "المريض"), 2, 2);
    auto *patient = new QHBoxLayout;
    patient->addWidget(xPatient, 1);
    patient->addWidget(btnPatient2);
    form->addLayout(patient, 2, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    layout->addLayout(form);
    // A result of 0 from PickDateFrom counts as no choice and leaves the earlier date in place.
    // The date is copied into the inner function, which passes true for the start of the range;
    // the second button passes false for its end.
    connect(btnDateFrom, &TvelSpeedButton::Click, this, [this] {
        if (const int d = PickDateFrom(SetupData.UseHijri, TodayIntDate()))
            RunGuarded([this, d] { SearchPickDate(true, d); });
    });
    connect(btnDateTo, &TvelSpeedButton::Click, this, [this] {
        if (const int d = PickDateFrom(SetupData.UseHijri, TodayIntDate()))
            RunGuarded([this, d] { SearchPickDate(false, d); });
    });
    // Only a value above an empty Currency counts as a chosen patient; otherwise the patient
    // searched for before stays.
    connect(btnPatient2, &TvelSpeedButton::Click, this, [this] {
        const Currency chosen = SelectPatient();
        if (chosen > Currency())
            RunGuarded([this, chosen] { SearchPickPatient(chosen.units()); });
    });
    // Typing in the box drops the picked patient, so a number never stays behind under a name that
    // was changed by hand. QLineEdit sends textEdited only for the user's edits, not for setText,
    // so SearchPickPatient can fill in the name without losing the number it has just stored.
    connect(xPatient, &QLineEdit::textEdited, this, [this] { m_searchPatient = 0; });
    xPatient->setText(QStringLiteral("0"));

    G2 = new TqalDBGrid(page);
    G2->setObjectName(QStringLiteral("G2"));
    buildSearchGrid();
    layout->addWidget(G2, 1);
    return page;
}

// Each entry names two fields, the Arabic one first and the English one second; a value that has
// only one form, such as the phone, names the same field twice. G2 must exist before this is
// called, and it is tied to m_ds2 once the columns are there.
void TResByDay::buildSearchGrid()
{
    AddReadOnlyColumns(*G2, {
                                {"Booking_Id", "Booking_Id", "Res. no", "رقم الحجز", 100},
                                {"Trans_date", "Trans_date", "Date", "التاريخ", 100},
                                {"Transtime", "Transtime", "Time", "الوقت", 100},
                                {"DoctorNameA", "DoctorNameE", "Physician", "الطبيب", 100},
                                {"ClinicA", "ClinicE", "Clinic", "العيادة", 100},
                                {"Cust_name", "Cust_name_e", "Patient", "المريض", 100},
                                {"StatusA", "StatusE", "Status", "الحالة", 100},
                                {"Phone", "Phone", "Phone", "الهاتف", 100},
                                {"FileTypeA", "FileTypeE", "File", "الملف", 100},
                            });
    G2->SetDataSource(&m_ds2);
}

// Copies the state of the boxes without checking it. The check marks go along as flags beside the
// values, so the values of an unmarked range are passed on too, and it is left to
// ReservationSearch::Build to weigh them.
ReservationSearchInput TResByDay::SearchInput() const
{
    ReservationSearchInput in;
    in.recordNo = cbResNo->Checked();
    in.recordFrom = xResFrom->text();
    in.recordTo = xResTo->text();
    in.date = cbDate->Checked();
    in.dateFrom = m_searchDateFrom;
    in.dateTo = m_searchDateTo;
    in.adjust = SetupData.iHijriAdjust;
    in.dateFromText = xDateFrom->text();
    in.dateToText = xDateTo->text();
    in.timeRange = cbTime->Checked();
    in.timeFrom = xTimeFrom->text();
    in.timeTo = xTimeTo->text();
    // A blank box gives -1, the same value SearchClear puts into both boxes, so "nothing chosen"
    // has one number whether or not the box was ever used.
    in.clinicId = cbClinic2->DataIsBlank() ? -1 : cbClinic2->Data().toInt();
    in.doctorId = cbDoctor2->DataIsBlank() ? -1 : cbDoctor2->Data().toInt();
    // Both the picked number and the text of the box are handed over. The number is 0 when no
    // patient was picked or when the name was edited after the pick.
    in.pickedPatient = m_searchPatient;
    in.typedName = xPatient->text();
    return in;
}

void TResByDay::Search()
{
    const ReservationSearchText text = ReservationSearch::Build(SearchInput(), Vel::AppRightToLeft());
    // No return follows, so the query below is held back only if ShowErrorAbort does not come back
    // to this method.
    if (text.empty())
        ShowErrorAbort(Fx->GetBiString(MsgEmptySearch));
    ClientDataSet *set = &db2;
    OpenRemoteDataSet(set, QStringLiteral("Reservations_Daydb2"), ReservationSearch::SearchSql(text.where));
    // When the rows could not be opened the count is emptied, so the number of an earlier search
    // does not stay on the page.
    if (!db2.Active()) {
        LCount->setText(QString());
        return;
    }
    // Shares the visible width evenly among the columns after each search, but gives none less
    // than 40. With 9 columns a width of 900 gives 100 each, while 270 would give 30 and is raised
    // to 40, so the columns together are then wider than the view. ColumnsChanged follows once the
    // new widths are set.
    const int columns = G2->ColumnCount();
    if (columns > 0)
        for (int i = 0; i < columns; ++i)
            G2->Columns(i).SetWidth(std::max(G2->viewport()->width() / columns, 40));
    G2->ColumnsChanged();
    LCount->setText(QString::number(db2.RecordCount()));
}

void TResByDay::SearchClear()
{
    // With the dataset closed, SearchDelete and SearchToInvoice return at once, as both first ask
    // whether db2 is active.
    db2.Close();
    LCount->setText(QString());
    cbTime->setChecked(false);
    cbDate->setChecked(false);
    xTimeFrom->clear();
    xTimeTo->clear();
    xDateFrom->clear();
    xDateTo->clear();
    // The numbers have to be reset along with the texts: SearchInput reads the dates from these
    // members, so clearing only the boxes would leave the old range in the next search.
    m_searchDateFrom = m_searchDateTo = 0;
    cbClinic2->setData(QStringLiteral("-1"));
    cbDoctor2->setData(QStringLiteral("-1"));
    // Reset by hand because the setText below does not send textEdited, the signal that otherwise
    // drops the picked patient.
    m_searchPatient = 0;
    xPatient->setText(QStringLiteral("0"));
}

// Deletes the current row of the result list. The right is checked before the question, so a user
// without it is not asked first. The result of checkRight is not looked at, so a refusal can stop
// the deletion only by leaving this method.
void TResByDay::SearchDelete()
{
    if (!db2.Active() || db2.IsEmpty())
        return;
    checkRight("Delete");
    if (!Sure(Fx->GetBiString(MsgDeleteQuestion), false))
        return;
    try {
        ReservationCalls::Delete(rowOf(db2));
    } catch (const RemoteCallError &) {
        // the search below shows what is there
    }
    // Runs whether or not the call succeeded. It searches with the boxes as they stand now, which
    // may differ from those that gave the present list.
    Search();
}

// Opens an invoice for the current row of the result list, after the rights and the question. Only
// a row whose statusId is 1 goes on to openInvoice; with statusId 2, for example, the method ends
// without opening anything.
void TResByDay::SearchToInvoice()
{
    if (!db2.Active() || db2.IsEmpty())
        return;
    checkInvoiceRights();
    if (!Sure(Fx->GetBiString(MsgConvertQuestion), false))
        return;
    const ReservationRow row = rowOf(db2);
    if (row.statusId == 1)
        openInvoice(row);
}

// Prints from the boxes, not from the rows in G2, so no search has to come first, and a box
// changed since the last search changes the printout but not the list.
void TResByDay::SearchPrint()
{
    const ReservationSearchText text = ReservationSearch::Build(SearchInput(), Vel::AppRightToLeft());
    if (text.empty())
        ShowErrorAbort(Fx->GetBiString(MsgEmptySearch));
    PrintRep423(text.where, text.title);
}

// The number is what the search uses; the name is looked up only to be shown, in the language of
// the screen.
void TResByDay::SearchPickPatient(qint64 custId)
{
    m_searchPatient = custId;
    xPatient->setText(RemoteDLookup(QStringLiteral("Customers"),
                                    Vel::AppRightToLeft() ? QStringLiteral("Cust_name") : QStringLiteral("Cust_name_e"),
                                    ReservationPatientCriteria(custId))
                          .toString());
}

void TResByDay::SearchPickDate(bool from, int intDate)
{
    int year = 0, month = 0, day = 0;
    Vel::SplitIntDate(intDate, year, month, day);
    // In a right-to-left screen the date is put together here with the year first and zeros filled
    // in: year 1445, month 3, day 7 gives "1445/03/07". Otherwise IntDateToSlashText writes it.
    const QString text = Vel::AppRightToLeft() ? QStringLiteral("%1/%2/%3")
                                                     .arg(year, 4, 10, QLatin1Char('0'))
                                                     .arg(month, 2, 10, QLatin1Char('0'))
                                                     .arg(day, 2, 10, QLatin1Char('0'))
                                               : IntDateToSlashText(intDate);
    (from ? m_searchDateFrom : m_searchDateTo) = intDate;
    (from ? xDateFrom : xDateTo)->setText(text);
}
