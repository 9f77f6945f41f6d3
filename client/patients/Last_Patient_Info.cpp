// The last-visit window.
#include "client/patients/Last_Patient_Info.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/FieldReaders.h"
#include "client/patients/PatientLists.h"
#include "client/patients/PatientSearch.h"
#include "client/services/CustomerLookups.h"
#include "common/ClientDates.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/MessageService.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// The one message, in the platform's plain box.
void showNoTransactions(const QString &name)
{
    // The marker @1 stands where the name goes, so each language can place it freely in its
    // sentence.
    QString text = Vel::AppRightToLeft() ? QStringLiteral("لا توجد حركات لـ @1، هذه اول حركة.")
                                         : QStringLiteral("No transactions exist to @1, this is first transaction.");
    text.replace(QStringLiteral("@1"), name);
    MessageRequest request;
    request.style = MessageStyle::SystemBox;
    request.icon = MessageIcon::Information;
    request.caption = QApplication::applicationDisplayName();
    request.text = text;
    request.rightToLeft = Vel::AppRightToLeft();
    request.buttons = {MessageButton::Ok};
    MessageService::current().show(request);
}

// Reads a field of the current row as text; the set must be open and stand on a row.
QString text(const ClientDataSet &ds, const char *name)
{
    return ds.FieldByName(QString::fromLatin1(name)).AsString();
}

} // namespace

// m_source takes m_lines.get(), which relies on the header declaring m_lines before m_source.
TLastPatientInfo::TLastPatientInfo(QWidget *parent)
    : QDialog(parent), m_lines(std::make_unique<ClientDataSet>()), m_source(std::make_unique<DataSource>(m_lines.get()))
{
    setObjectName(QStringLiteral("LastPatientInfo"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setCaption_e(QStringLiteral("  Last consultation"));
    Fx->setCaption_a(QStringLiteral("  آخر زيارة"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));

    auto *grid = new QGridLayout;
    // Each entry holds the address of a member pointer, so the loop below both creates the value
    // label and stores it in its member. A new line in the window needs a member and an entry
    // here.
    const struct
    {
        TvelLabel **value;
        const char *name, *english, *arabic;
    } lines[] = {
        {&xPatientName, "PatientName", "Patient Name :", "اسم المريض :"},
        {&xFileId, "FileId", "File ID :", "رقم الملف :"},
        {&xDate, "Date", "Date :", "التاريخ :"},
        {&xBillType, "BillType", "Bill Type :", "نوع الفاتورة :"},
        {&xBillNo, "BillNo", "Bill No. :", "رقم الفاتورة :"},
        {&xTotalCost, "TotalCost", "Total Cost :", "اجمالي التكلفة :"},
        {&xPaid, "Paid", "Paid :", "المدفوع :"},
        {&xDoctor, "Doctor", "Doctor :", "الطبيب :"},
        {&xBalance, "Balance", "Balance :", "الرصيد :"},
    };
    int row = 0;
    for (const auto &l : lines) {
        // Two pairs go side by side, each with a caption and a value. Entry 3, the bill type,
        // gives column 3 % 2 * 2 = 2 and grid row 3 / 2 = 1, with its value in column 3; entry 4
        // starts the next row at column 0.
        const int column = row % 2 * 2;
        grid->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lb") + QLatin1String(l.name),
                                             QString::fromUtf8(l.english), QString::fromUtf8(l.arabic)),
                        row / 2, column);
        *l.value = new TvelLabel(this);
        (*l.value)->setObjectName(QStringLiteral("x") + QLatin1String(l.name));
        (*l.value)->setMinimumWidth(150);
        grid->addWidget(*l.value, row / 2, column + 1);
        ++row;
    }
    layout->addLayout(grid);

    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    // An entry gives the Arabic and the English field, the English and the Arabic heading, and the
    // width. The number column names the same field twice because it does not depend on the
    // language.
    AddReadOnlyColumns(*G, {
                               {"Proc_id", "Proc_id", "#", "#", 50},
                               {"Name_a", "Name_e", "Consult\\Procedure", "الكشف \\ الاجراء", 260},
                               {"TechName_a", "TechName_e", "Technical", "الفني", 160},
                           });
    G->SetDataSource(m_source.get());
    layout->addWidget(G, 1);

    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("btnOk"), QStringLiteral("Ok"), QStringLiteral("موافق"));
    // Escape runs the same accept as a click on Ok; the window has nothing to save or discard.
    btnOk->setHotKey(QKeyCombination(Qt::Key_Escape));
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    layout->addLayout(TrailingButtons({btnOk}));
    Fx->Loaded();
    resize(620, 440);
}

TLastPatientInfo::~TLastPatientInfo()
{
    // The grid is a child widget and outlives m_source, which goes with the members right after
    // this body, so it must let go of the source first.
    G->SetDataSource(nullptr);
}

// Copies the invoice's values into the labels as text, so the bill set may be destroyed
// afterwards. The lines come from a second query into m_lines and stay open for the grid. The bill
// must be open and on a row.
void TLastPatientInfo::Fill(const ClientDataSet &bill, Currency custId)
{
    const bool arabic = Vel::AppRightToLeft();
    xPatientName->setText(text(bill, "Cust_name"));
    xFileId->setText(text(bill, "File_id"));
    // The date in the calendar it was written in: a Hijri invoice date stays Hijri.
    xDate->setText(IntDateToSlashText(bill.FieldByName(QStringLiteral("Bill_date")).AsInteger()));
    // The language is read when the window is filled and picks the field; labels already filled do
    // not change with a later switch.
    xBillType->setText(text(bill, arabic ? "BillTypeA" : "BillTypeE"));
    xBillNo->setText(text(bill, "Bill_id"));
    xTotalCost->setText(FieldCurrencyText(&bill.FieldByName(QStringLiteral("NetCost"))));
    xPaid->setText(FieldCurrencyText(&bill.FieldByName(QStringLiteral("Amount"))));
    xDoctor->setText(text(bill, arabic ? "DocNameA" : "DocNameE"));

    ClientDataSet *lineSet = m_lines.get();
    // The lines are asked for by bill number together with bill type, so both fields must be among
    // the bill query's columns.
    OpenRemoteDataSet(lineSet, QStringLiteral("Last_Patient_Infodb2"),
                      PatientSearch::LastVisitLinesSql(bill.FieldByName(QStringLiteral("Bill_id")).AsInteger(),
                                                       bill.FieldByName(QStringLiteral("Bill_type")).AsInteger()));
    ColorFormGrids(this);

    CustInfoRec patient;
    // The balance belongs to the patient and not to the invoice row, so it is looked up by custId.
    GetCustomerInfo(patient, 0, custId);
    xBalance->setText(patient.BalanceText);
}

// Looks up the patient's name, runs the last-visit query into a local set, and makes a window only
// when that set has a row. The caller owns the window, and a null answer means there is nothing to
// show.
std::unique_ptr<TLastPatientInfo> LoadLastPatientInfo(const QString &where, const QString &order, Currency custId)
{
    const QString name = RemoteDLookup(QStringLiteral("Customers"), QStringLiteral("Cust_name"),
                                       PatientSearch::PatientRowCriteria(custId.units()))
                             .toString();
    ClientDataSet bill;
    ClientDataSet *billSet = &bill;
    OpenRemoteDataSet(billSet, QStringLiteral("Last_Patient_Infoq"), PatientSearch::LastVisitSql(where, order));
    // The closed set is handled before IsEmpty, so a failed query is not reported as a patient
    // without transactions.
    if (!bill.Active())
        return nullptr;
    if (bill.IsEmpty()) {
        showNoTransactions(name);
        return nullptr;
    }
    // The active window becomes the parent, so the dialog opens over the screen that asked for it.
    auto window = std::make_unique<TLastPatientInfo>(QApplication::activeWindow());
    window->Fill(bill, custId);
    return window;
}

void ShowLastPatientInfo(const QString &where, const QString &order, Currency custId)
{
    // The window lives just for this statement: exec returns when it is closed, and the unique_ptr
    // then deletes it.
    if (std::unique_ptr<TLastPatientInfo> window = LoadLastPatientInfo(where, order, custId))
        window->exec();
}
