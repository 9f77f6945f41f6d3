// The general settings dialog's pages as built: general, transactions,
// printing, fractions, SMS, Waseel and tax, each a form of boxes. Copying the
// settings into them and back is Settings_General.cpp.
#include "client/admin/Settings_General.h"

#include "client/core/CaptionPanel.h"
#include "client/core/ClientSettings.h"
#include "client/core/DatePickers.h"
#include "client/core/ScreenHost.h"
#include "common/ClientDates.h"
#include "common/CurrentAccount.h"
#include "platform/report/PrinterList.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalCheckBox.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTabBar>
#include <QVBoxLayout>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The longest text a row of table Settings holds.
constexpr int settingLength = 128;

// The box belongs to parent, and its object name is the name of the member that will hold it. The
// limit also picks the width: above 20 characters the box is at least 180 wide, otherwise 80, so
// the default of 128 and the certificates' 100 give 180 while a limit of 20, 11 or 10 gives 80.
// QLineEdit applies the limit to text set from code too, so a longer value copied in is cut
// without a message.
TvelEdit *newEdit(QWidget *parent, const char *name, int maxLength = settingLength)
{
    auto *box = new TvelEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    box->setFixedSizeIndex(0);
    box->setMinimumWidth(maxLength > 20 ? 180 : 80);
    return box;
}

// Eleven characters have room for a sign and ten digits, as in -2147483648. Being below newEdit's
// threshold of 20, the limit also gives the narrow 80 width.
TvelEdit *newNumberEdit(QWidget *parent, const char *name)
{
    TvelEdit *box = newEdit(parent, name, 11);
    box->setDataEntry(TxDataEntry::DeInteger);
    return box;
}

// The name is a plain Latin-1 literal, while the captions arrive as QString because the Arabic
// text must already be decoded.
TqalCheckBox *newCheck(QWidget *parent, const char *name, const QString &english, const QString &arabic)
{
    return Captioned<TqalCheckBox>(parent, QLatin1String(name), english, arabic);
}

// The name is a QString here, unlike in the other helpers, because the fractions page makes its
// names at run time, such as R7.
TvelRadioButton *newRadio(QWidget *parent, const QString &name, const QString &english, const QString &arabic)
{
    return Captioned<TvelRadioButton>(parent, name, english, arabic);
}

// The group comes back without a layout. The caller installs one on it and uses the group as
// parent of the widgets inside.
TvelGroupBox *newGroup(QWidget *parent, const char *name, const QString &english, const QString &arabic)
{
    return Captioned<TvelGroupBox>(parent, QLatin1String(name), english, arabic);
}

// The label's parent is the widget the form is laid out on, so the form must already be installed
// on one, as newForm does when given a parent. On a free form parentWidget() is null, which is why
// the warning row of the transactions page makes its label itself.
void addRow(QFormLayout *form, const QString &english, const QString &arabic, QWidget *field)
{
    form->addRow(Captioned<TvelLabel>(form->parentWidget(), QString(), english, arabic), field);
}

// Given a parent, the form becomes that widget's layout, so the widget must not have one yet.
// Given null it stays free, and the caller must add it to another layout, which then takes
// ownership; the Waseel page does this for its two columns. The growth policy lets fields widen
// beyond the minimum set in newEdit, up to a maximum width where one is set.
QFormLayout *newForm(QWidget *parent)
{
    auto *form = new QFormLayout(parent);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

} // namespace

// Pages must exist before a builder runs, since the sheet takes it both as parent and as page
// control. The sheet is returned bare: each builder installs its own layout on it, and a second
// layout on the same sheet would be refused by Qt.
QWidget *TSettingsGeneral::newPage(const QString &english, const QString &arabic)
{
    auto *page = new TvelTabSheet(Pages);
    page->setCaption_e(english);
    page->setCaption_a(arabic);
    page->setPageControl(Pages);
    return page;
}

// The grid has the firm's data on the left over two rows, currency and logo stacked on the right,
// and the tax authority options across both columns below. The boxes are stored in members as they
// are made, so this must have run before settings are copied into or out of them.
void TSettingsGeneral::buildGeneralPage()
{
    QWidget *page = newPage(QStringLiteral("General"), QStringLiteral("خيارات عامة"));
    auto *grid = new QGridLayout(page);

    // A plain widget carries the form so that the whole block can be one cell of the page's grid.
    // Its margins are removed because the grid already keeps a distance round the cell.
    auto *firm = new QWidget(page);
    QFormLayout *form = newForm(firm);
    form->setContentsMargins(0, 0, 0, 0);
    addRow(form, QStringLiteral("Firm name :"), QStringLiteral("اسم المنشأة :"), FirmName = newEdit(firm, "FirmName"));
    addRow(form, QStringLiteral("Address :"), QStringLiteral("العنوان :"), Address = newEdit(firm, "Address"));
    addRow(form, QStringLiteral("Phone :"), QStringLiteral("رقم الهاتف :"), Phone = newEdit(firm, "Phone"));
    addRow(form, QStringLiteral("Fax :"), QStringLiteral("رقم الفاكس :"), Fax = newEdit(firm, "Fax"));
    // This box and the VAT number below take 100 characters instead of the usual 128; the width
    // stays 180, as 100 is still above 20.
    addRow(form, QStringLiteral("Commerce Certificate  No :"), QStringLiteral("رقم السجل التجارى: "),
           xCommCertificate = newEdit(firm, "xCommCertificate", 100));
    addRow(form, QStringLiteral("Vat Registration Certificate  No :"),
           QStringLiteral("رقم شهادة تسجيل ضريبة القيمة المضافة: "), xVatNumber = newEdit(firm, "xVatNumber", 100));
    addRow(form, QStringLiteral("Build_No"), QStringLiteral("رقم المبنى"), xBuild_No = newEdit(firm, "xBuild_No"));
    addRow(form, QStringLiteral("street_Name"), QStringLiteral("اسم الشارع"),
           xstreet_Name = newEdit(firm, "xstreet_Name"));
    addRow(form, QStringLiteral("District"), QStringLiteral("الحى"), xDistrict = newEdit(firm, "xDistrict"));
    addRow(form, QStringLiteral("City"), QStringLiteral("المدينة"), xCity = newEdit(firm, "xCity"));
    addRow(form, QStringLiteral("Country"), QStringLiteral("البلد"), xCountry = newEdit(firm, "xCountry"));
    addRow(form, QStringLiteral("Postal_code"), QStringLiteral("الرمز البريدى"),
           xPostal_code = newEdit(firm, "xPostal_code"));
    addRow(form, QStringLiteral("Adress Aditional_No"), QStringLiteral("الرقم الاضافى للعنوان"),
           xAditional_No = newEdit(firm, "xAditional_No"));
    // Provider_id gets no row in the form. It is a hidden child of firm that can hold a number
    // without the user seeing it, and its pointer is as valid as those of the visible boxes.
    Provider_id = newNumberEdit(firm, "Provider_id");
    Provider_id->hide();
    // Two rows high and one column wide: the block stands beside both the currency group in row 0
    // and the logo in row 1.
    grid->addWidget(firm, 0, 0, 2, 1);

    // Arabic uses different forms of a noun after one, two and larger numbers, hence four boxes
    // for the currency's name. Their order matters: CurrName1 is the singular, CurrName2 the dual,
    // CurrName3 and CurrName4 the two plurals.
    TvelGroupBox *currency =
        newGroup(page, "GroupCurrency", QStringLiteral("  Currency  "), QStringLiteral(" بيانات العملة  "));
    QFormLayout *words = newForm(currency);
    addRow(words, QStringLiteral("Single :"), QStringLiteral("المفرد :"), CurrName1 = newEdit(currency, "CurrName1"));
    addRow(words, QStringLiteral("Double :"), QStringLiteral("المثنى :"), CurrName2 = newEdit(currency, "CurrName2"));
    addRow(words, QStringLiteral("Sum 1 :"), QStringLiteral("جمع التكسير :"),
           CurrName3 = newEdit(currency, "CurrName3"));
    addRow(words, QStringLiteral("Sum 2 :"), QStringLiteral("الجمع :"), CurrName4 = newEdit(currency, "CurrName4"));
    grid->addWidget(currency, 0, 1);

    auto *logo = new QWidget(page);
    auto *logoLayout = new QGridLayout(logo);
    Img = new QLabel(logo);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setFixedSize(160, 100);
    Img->setFrameShape(QFrame::StyledPanel);
    Img->setAlignment(Qt::AlignCenter);
    // The label shows a pixmap at the pixmap's own size and does not stretch it. Whoever sets the
    // logo must scale it to fit the fixed 160 by 100 frame, or the parts outside are cut off.
    Img->setScaledContents(false);
    btnPhoto = Captioned<TvelBitBtn>(logo, QStringLiteral("btnPhoto"), QStringLiteral("Add"), QStringLiteral("إضافة"));
    btnPhoto->setHint_e(QStringLiteral("[Add Logo]"));
    btnPhoto->setHint_a(QStringLiteral("[Add Logo]"));
    btnDeletePhoto = Captioned<TvelBitBtn>(logo, QStringLiteral("btnDeletePhoto"), QStringLiteral("Remove"),
                                           QStringLiteral("إلغاء"));
    btnDeletePhoto->setHint_e(QStringLiteral("[Remove Logo]"));
    btnDeletePhoto->setHint_a(QStringLiteral("[Remove Logo]"));
    logoLayout->addWidget(Img, 0, 0, 1, 2);
    logoLayout->addWidget(btnPhoto, 1, 0);
    logoLayout->addWidget(btnDeletePhoto, 1, 1);
    grid->addWidget(logo, 1, 1, Qt::AlignTop);

    auto *zakat = new QWidget(page);
    auto *zakatLayout = new QVBoxLayout(zakat);
    zakatLayout->setContentsMargins(0, 0, 0, 0);
    // This box and the customer's tax number box below stand under one another with the note
    // between them; they are separate choices, and neither is tied to the other here.
    ChUseZakateRestriction =
        newCheck(zakat, "ChUseZakateRestriction",
                 QStringLiteral("Compliance with the requirements of the Zakat, Tax and Customs Authority "),
                 QStringLiteral("الالتزام بمتطلبات هيئة الزكاه و الضريبة  والجمارك"));
    // The label only tells the user the rule about switching the option off. This builder puts no
    // lock on the box, so keeping the rule is up to the code that loads and saves it.
    auto *note = Captioned<TvelLabel>(
        zakat, QStringLiteral("lblZakatNote"),
        QStringLiteral("This option must be activated for customers of the Kingdom of Saudi Arabia, and this option "
                       "cannot be deactivated if it is activated "),
        QStringLiteral("يجب تفعيل هذا الخيار لعملاء الممكلة العربية السعودية ولا يمكن الغاء تفعيل هذا الاختيار اذا "
                       "تم تفعيله"));
    // Without wrapping, the sentence would be laid out on one line and would force the whole
    // dialog to that width.
    note->setWordWrap(true);
    ChAddTaxNoForCustomer =
        newCheck(zakat, "ChAddTaxNoForCustomer", QStringLiteral("Registering the customer's tax number "),
                 QStringLiteral("تسجيل الرقم الضريبى للعميل"));
    zakatLayout->addWidget(ChUseZakateRestriction);
    zakatLayout->addWidget(note);
    zakatLayout->addWidget(ChAddTaxNoForCustomer);
    grid->addWidget(zakat, 2, 0, 1, 2);
    // Row 3 is empty and takes the spare height, which keeps the three rows above at their natural
    // size at the top.
    grid->setRowStretch(3, 1);
}

// The page is one column of check boxes, and the order of the check() calls is the order on the
// screen. Hidden boxes take up no room in the layout but still exist, so code that reads or sets
// them needs no null test.
void TSettingsGeneral::buildTransactionsPage()
{
    QWidget *page = newPage(QStringLiteral("Transactions"), QStringLiteral("الإجراءات"));
    auto *layout = new QVBoxLayout(page);
    // The captions are UTF-8 literals and must go through fromUtf8, or the Arabic would be
    // garbled. The lambda holds page and layout by reference, which is fine because it is used
    // only while this method runs.
    auto check = [&](const char *name, const char *english, const char *arabic) {
        TqalCheckBox *box = newCheck(page, name, QString::fromUtf8(english), QString::fromUtf8(arabic));
        layout->addWidget(box);
        return box;
    };
    ConsultVoucherID_allowed = check("ConsultVoucherID_allowed", "Allow entering consultation serial no.",
                                     "إتاحة إدخال مسلسل الفواتير العادية");
    PreviewReceipt = check("PreviewReceipt", "Preview receipts before printing", "عرض سند القبض قبل الطباعة");
    // Hidden at once, so the user has no way to change it here; its state can still be set and
    // read from code. The Arabic caption is empty for the same kind of box further down.
    ReferalVoucherID_allowed = check("ReferalVoucherID_allowed", "Allow entering referal voucher serial no.", "");
    ReferalVoucherID_allowed->hide();
    InvoiceVoucherID_allowed = check("InvoiceVoucherID_allowed", "Allow entering company invoices serial number",
                                     "إتاحة إدخال مسلسل فواتير الشركات");
    TimeAM_PM = check("TimeAM_PM", "Use Time Fromat (AM/PM)", "استخدام نظام التوقيت - صباحا ومساءا");
    DateTime_allowed =
        check("DateTime_allowed", "Allow entering date/time in receipts", "إتاحة إدخال التاريخ والوقت في السندات");
    // Hidden and also disabled. Neither stops setChecked() from code, so a stored value can pass
    // through the box unchanged by the user.
    UseHijriCalender = check("UseHijriCalender", "Use Hijri Date ", "");
    UseHijriCalender->hide();
    UseHijriCalender->setEnabled(false);
    Roundtonearesttwodecimalpoint = check("Roundtonearesttwodecimalpoint", "Round to nearest two decimal point", "");
    Roundtonearesttwodecimalpoint->hide();
    ShowingPeriodics = check("ShowingPeriodics", "Allow showing periodics bills for patients", "إظهار جلسات المرضى");
    showtotalfrontdesk =
        check("showtotalfrontdesk", "Show total cost in front desk", "اظهار اجمالى التكلفة فى شاشة الاستقبال");
    ShowPatientHistory = check("ShowPatientHistory", "Show patient history screen", "اظهار شاشة الملف الطبي للمريض");
    chForceChangeServiceCostinNoraml = check("chForceChangeServiceCostinNoraml", "Change service  price  in invoice",
                                             "تعديل سعر الخدمة   فى  الفاتورة");
    // The consultation group list gets no rows on the client: it stays empty.
    ConsultID = new QComboBox(page);
    // The list is a child of the page but is in no layout. Unless hidden it would appear at the
    // page's top left corner, over the first check box. With no rows its current index is -1 and
    // its current data is an invalid QVariant, so readers must allow for that.
    ConsultID->setObjectName(QStringLiteral("ConsultID"));
    ConsultID->hide();
    // This form has no parent until addLayout below hands it to the page's layout. For that reason
    // the label is given page as parent directly instead of going through addRow, which would find
    // no parent widget yet.
    auto *days = new QFormLayout;
    WarnDayInc = newNumberEdit(page, "WarnDayInc");
    // newNumberEdit already sets a minimum of 80, so with this maximum the box is exactly 80 wide.
    WarnDayInc->setMaximumWidth(80);
    days->addRow(Captioned<TvelLabel>(page, QString(),
                                      QStringLiteral("Number of days warning before company contract  end "),
                                      QStringLiteral("عدد أيام إخطار المستوصف قبل نهاية تعاقد الشركة")),
                 WarnDayInc);
    layout->addLayout(days);
    layout->addStretch();
}

// The page shows the normal invoice size, then the printers, then the company invoice size.
// sizeGroup appends to the layout when it is called, so the place of its two calls in this method
// decides that order.
void TSettingsGeneral::buildPrintingPage()
{
    QWidget *page = newPage(QStringLiteral("Printing"), QStringLiteral("الطباعة"));
    auto *layout = new QVBoxLayout(page);
    // width and height are references to the caller's pointers, so the assignment inside the
    // addRow call fills the member itself. Passing plain pointers would leave the members unset
    // while the boxes still showed. The two names must differ between the calls to keep object
    // names distinct.
    auto sizeGroup = [&](const char *name, const QString &english, const QString &arabic, TvelEdit *&width,
                         TvelEdit *&height, const char *widthName, const char *heightName) {
        TvelGroupBox *group = newGroup(page, name, english, arabic);
        QFormLayout *form = newForm(group);
        addRow(form, QStringLiteral("Width (mm) :"), QStringLiteral("العرض (مم):"),
               width = newNumberEdit(group, widthName));
        addRow(form, QStringLiteral("Height (mm) :"), QStringLiteral("الارتفاع (مم):"),
               height = newNumberEdit(group, heightName));
        layout->addWidget(group);
    };
    sizeGroup("GroupNormalSize", QStringLiteral("Normal invoice custom size "),
              QStringLiteral("فاتورة مريض عادى بحجم معين "), xInv_width, xInv_hieght, "xInv_width", "xInv_hieght");

    TvelGroupBox *printers = newGroup(page, "GroupPrinters", QStringLiteral("Printers"), QStringLiteral("الطابعات"));
    QFormLayout *form = newForm(printers);
    // The position in this table decides which printer setting a caption stands for: entry 0
    // labels Printer[1] and entry 3 labels Printer[4]. Reordering the rows would relabel the
    // choices without moving their values.
    const std::pair<const char *, const char *> captions[] = {{"Receipts printer :", "طابعة السندات :"},
                                                              {"Patient card :", "بطاقة المريض :"},
                                                              {"Reports :", "التقارير العادية :"},
                                                              {"Invoices :", "فواتير الشركات :"}};
    // The printers are read once, before the loop, so the four lists hold the same names in the
    // same order. A printer installed while the dialog is open is not listed until the page is
    // built again.
    const QStringList names = PrinterList::systemPrinters();
    // Printer is counted from 1, the caption table from 0. For i = 1 the box is named Printer1,
    // goes to Printer[1] and takes captions[0], the receipts printer. Element 0 of Printer is not
    // filled here and must not be used as a box.
    for (int i = 1; i <= 4; ++i) {
        auto *box = new QComboBox(printers);
        box->setObjectName(QStringLiteral("Printer%1").arg(i));
        box->addItems(names);
        Printer[size_t(i)] = box;
        addRow(form, QString::fromUtf8(captions[i - 1].first), QString::fromUtf8(captions[i - 1].second), box);
    }
    layout->addWidget(printers);

    sizeGroup("GroupCompanySize", QStringLiteral("Company invoice custom size "),
              QStringLiteral("فاتورة شركات بحجم معين "), xCompInvWidth, xCompInvHieght, "xCompInvWidth",
              "xCompInvHieght");
    layout->addStretch();
}

// Both groups offer the same five modes, and their buttons share the array R: 0 to 4 for the
// normal invoice, 5 to 9 for insurance. The mode is the index less the group's first index, so
// R[7] is insurance with 7 - 5 = 2, round to top half.
void TSettingsGeneral::buildFractionsPage()
{
    QWidget *page = newPage(QStringLiteral(" Invoice Fractions  "), QStringLiteral("تقريب كسور الفواتير"));
    auto *layout = new QHBoxLayout(page);
    // The order gives each mode its number, 0 for no change up to 4 for normal rounding. Anything
    // that turns a button's index into a mode depends on it, so a new mode cannot simply be put in
    // between.
    const std::pair<const char *, const char *> modes[] = {{"No change", "بدون تغيير"},
                                                           {"Remove fractions", "إلغاء الكسور العشرية"},
                                                           {"Round to top half", "التقريب لأعلى نصف"},
                                                           {"Round to top integer", "التقريب لأعلى عدد صحيح"},
                                                           {"Normal rounding", "تقريب الأرقام العادي"}};
    // first is the index in R of the group's first button. A call fills R[first] to R[first + 4],
    // so the ranges of two groups must lie at least five apart.
    auto group = [&](const char *name, const QString &english, const QString &arabic, int first) {
        TvelGroupBox *box = newGroup(page, name, english, arabic);
        auto *column = new QVBoxLayout(box);
        for (int i = 0; i < 5; ++i) {
            // The group box is the parent of its five buttons. Qt makes radio buttons with the
            // same parent exclude one another, so the choice for normal invoices and the choice
            // for insurance stay independent.
            R[size_t(first + i)] = newRadio(box, QStringLiteral("R%1").arg(first + i),
                                            QString::fromUtf8(modes[i].first), QString::fromUtf8(modes[i].second));
            column->addWidget(R[size_t(first + i)]);
        }
        column->addStretch();
        // The group starts on no change, so it has a choice even before settings are copied in.
        // Checking another button later clears this one.
        R[size_t(first)]->setChecked(true);
        layout->addWidget(box);
    };
    group("GroupNormalFractions", QStringLiteral(" Normal Invoice Fractions  "),
          QStringLiteral(" تقريب إجمالي الفاتورة العادية"), 0);
    group("GroupInsuranceFractions", QStringLiteral(" Insurance Invoice  Fractions  "),
          QStringLiteral("تقريب  إجمالي فاتورة التأمين"), 5);
}

// The switch stands above SmsGroup, which holds the parts of the message, one to a grid row, and
// the server's data under them. The switches are tied to what they govern at the end, once both
// sides exist.
void TSettingsGeneral::buildSmsPage()
{
    QWidget *page = newPage(QStringLiteral("SMS"), QStringLiteral("SMS"));
    auto *layout = new QVBoxLayout(page);
    ChSendSMS = newCheck(page, "ChSendSMS", QStringLiteral("Send SMS"), QStringLiteral("ارسال رسائل قصيرة"));
    layout->addWidget(ChSendSMS);
    SmsGroup =
        newGroup(page, "SmsGroup", QStringLiteral("SMS Configuration"), QStringLiteral("اعدادات الرسائل القصيرة"));
    layout->addWidget(SmsGroup);
    auto *grid = new QGridLayout(SmsGroup);
    // The header and footer rows pair a check box in column 0 with a text in column 1. The four
    // rows between them have a check box alone, as their content is the name of the patient, the
    // doctor or the clinic, or the time.
    chHeader = newCheck(SmsGroup, "chHeader", QStringLiteral("Header SMS"), QStringLiteral("أول الرسالة"));
    txtHeader = newEdit(SmsGroup, "txtHeader");
    chPatient =
        newCheck(SmsGroup, "chPatient", QStringLiteral("Send patient name"), QStringLiteral("ارسال اسم المريض"));
    chDoctor = newCheck(SmsGroup, "chDoctor", QStringLiteral("Send doctor name"), QStringLiteral("ارسال اسم الطبيب "));
    chClinic = newCheck(SmsGroup, "chClinic", QStringLiteral("Send clinic"), QStringLiteral("ارسال اسم العيادة"));
    chRes = newCheck(SmsGroup, "chRes", QStringLiteral("Send reservation time"), QStringLiteral("ارسال وقت الحجز"));
    ChFooter = newCheck(SmsGroup, "ChFooter", QStringLiteral("Footer SMS"), QStringLiteral("اخر الرسالة"));
    txtfooter = newEdit(SmsGroup, "txtfooter");
    grid->addWidget(chHeader, 0, 0);
    grid->addWidget(txtHeader, 0, 1);
    grid->addWidget(chPatient, 1, 0);
    grid->addWidget(chDoctor, 2, 0);
    grid->addWidget(chClinic, 3, 0);
    grid->addWidget(chRes, 4, 0);
    grid->addWidget(ChFooter, 5, 0);
    grid->addWidget(txtfooter, 5, 1);

    // The server group is a child of SmsGroup rather than of the page, so disabling or hiding
    // SmsGroup takes it along.
    TvelGroupBox *server =
        newGroup(SmsGroup, "GroupSmsServer", QStringLiteral("Server Configuration"), QStringLiteral("اعدادات السيرفر"));
    QFormLayout *form = newForm(server);
    addRow(form, QStringLiteral(" Domain"), QStringLiteral("السيرفر"), txtDomain = newEdit(server, "txtDomain"));
    addRow(form, QStringLiteral("Username"), QStringLiteral("اسم المستخدم"),
           txtUserName = newEdit(server, "txtUserName"));
    addRow(form, QStringLiteral("Password"), QStringLiteral("كلمة السر"), txtPassword = newEdit(server, "txtPassword"));
    // This masks the display only; text() still returns the password as typed.
    txtPassword->setEchoMode(QLineEdit::Password);
    auto *language = new QHBoxLayout;
    // The two language buttons share server as parent and so exclude one another, while the
    // Unicode box next to them is an independent choice. Neither button is checked here, so until
    // settings are copied in no language is chosen.
    rbAarabic = newRadio(server, QStringLiteral("rbAarabic"), QStringLiteral("Arabic"), QStringLiteral("عربى"));
    rbEnglish = newRadio(server, QStringLiteral("rbEnglish"), QStringLiteral("English"), QStringLiteral("انجليزى"));
    ChUniformat = newCheck(server, "ChUniformat", QStringLiteral("Unicode format"), QStringLiteral("Unicode فومات"));
    language->addWidget(rbAarabic);
    language->addWidget(rbEnglish);
    language->addWidget(ChUniformat);
    language->addStretch();
    // A layout added without a label spans both columns of the form, which puts the three choices
    // on one line.
    form->addRow(language);
    grid->addWidget(server, 6, 0, 1, 2);
    layout->addStretch();

    // setControl gives a check box the widget it governs. The header and footer switches are
    // nested: their texts lie inside SmsGroup, which itself hangs on ChSendSMS.
    ChSendSMS->setControl(SmsGroup);
    chHeader->setControl(txtHeader);
    ChFooter->setControl(txtfooter);
}

// One switch stands above a group with two columns of provider data. The fields are children of
// WaseelGroup, so they follow the group's state, and the switch is tied to the group last.
void TSettingsGeneral::buildWaseelPage()
{
    QWidget *page = newPage(QStringLiteral("Waseel Settings"), QStringLiteral("اعدادات وسيل "));
    auto *layout = new QVBoxLayout(page);
    chWaseelSwitchActive =
        newCheck(page, "chWaseelSwitchActive", QStringLiteral("Allow Waseel "), QStringLiteral("اتاحة وسيل "));
    layout->addWidget(chWaseelSwitchActive);
    WaseelGroup = newGroup(page, "WaseelGroup", QStringLiteral("Provider data"), QStringLiteral("بيانات المنشأة"));
    layout->addWidget(WaseelGroup);
    auto *columns = new QHBoxLayout(WaseelGroup);
    // The two forms start without a parent because WaseelGroup already has columns as its layout.
    // Adding them to columns gives them their owner; without that their rows would never be
    // placed.
    QFormLayout *left = newForm(nullptr);
    QFormLayout *right = newForm(nullptr);
    columns->addLayout(left);
    columns->addLayout(right);
    QWidget *g = WaseelGroup;
    // One caption serves for both languages, so these labels read the same in Arabic and in
    // English. The label's parent is the group, not the form.
    auto row = [g](QFormLayout *form, const char *caption, QWidget *field) {
        form->addRow(Captioned<TvelLabel>(g, QString(), QString::fromUtf8(caption), QString::fromUtf8(caption)), field);
    };
    // A limit of 20 is not above newEdit's threshold, so this box starts at the narrow width of
    // 80. The 2 in FirmName2, Address2, Phone2 and Fax2 keeps them apart from the firm's own boxes
    // on the general page.
    row(left, "Provider name :", FirmName2 = newEdit(g, "FirmName2", 20));
    row(left, "Waseel format Version #:", SwitchFormatVer = newEdit(g, "SwitchFormatVer"));
    row(left, "PMA Version #:", PMAVer = newEdit(g, "PMAVer"));
    row(left, "Source ID:", SourceID = newEdit(g, "SourceID"));
    row(left, "Password:", Password = newEdit(g, "Password"));
    Password->setEchoMode(QLineEdit::Password);
    // Two members are easily confused here: Address2 is the first address line, captioned Address,
    // and Address_2 is the second, captioned Address 2.
    row(left, "Address :", Address2 = newEdit(g, "Address2"));
    row(left, "Address 2:", Address_2 = newEdit(g, "Address_2"));
    row(left, "City :", City = newEdit(g, "City"));
    row(left, "Phone :", Phone2 = newEdit(g, "Phone2"));
    row(left, "Fax :", Fax2 = newEdit(g, "Fax2"));
    row(left, "Postal Code:", PostalCode = newEdit(g, "PostalCode"));
    row(right, "MOH #:", MOHNumber = newNumberEdit(g, "MOHNumber"));
    row(right, "CCHI#:", CCHINumber = newNumberEdit(g, "CCHINumber"));
    row(right, "CR#:", CRNumber = newNumberEdit(g, "CRNumber"));
    // box and button are references to member pointers, so the row sets both members. The box is
    // read-only, which leaves the button beside it as the way for the user to change the date.
    auto dateRow = [&](const char *caption, TvelEdit *&box, const char *name, TvelBitBtn *&button,
                       const char *buttonName) {
        auto *line = new QHBoxLayout;
        // Ten characters hold a date with a four-digit year, such as 31/12/2030. A longer text set
        // from code would lose its end.
        box = newEdit(g, name, 10);
        box->setReadOnly(true);
        button = Captioned<TvelBitBtn>(g, QLatin1String(buttonName), QStringLiteral("---"), QStringLiteral("---"));
        button->setFixedWidth(32);
        line->addWidget(box);
        line->addWidget(button);
        // The field side of the row is a layout, so the box and its button share one row. Both
        // have the group as parent already, and the layout only places them.
        right->addRow(Captioned<TvelLabel>(g, QString(), QString::fromUtf8(caption), QString::fromUtf8(caption)), line);
    };
    dateRow("MOH Exp.Date:", MohExpDate, "MohExpDate", btnMohExpDate, "btnMohExpDate");
    dateRow("CCHI Exp.Date:", CCHIExpDate, "CCHIExpDate", btnCCHIExpDate, "btnCCHIExpDate");
    dateRow("CR Exp.Date:", CRExpDate, "CRExpDate", btnCRExpDate, "btnCRExpDate");
    row(right, "Bank Name:", BankName = newEdit(g, "BankName"));
    row(right, "Bank Branch:", BankBranch = newEdit(g, "BankBranch"));
    row(right, "IBAN #:", IBANNumber = newEdit(g, "IBANNumber"));
    layout->addStretch();
    chWaseelSwitchActive->setControl(WaseelGroup);
}

// TaxGroup holds how the tax is calculated, which items it applies to and the rate, and hangs on
// chUseTax. Several choices are built but hidden, so the members exist while the user sees one
// button in each group.
void TSettingsGeneral::buildTaxPage()
{
    QWidget *page = newPage(QStringLiteral("Tax"), QStringLiteral("الضريبة"));
    auto *layout = new QVBoxLayout(page);
    chUseTax = newCheck(page, "chUseTax", QStringLiteral("Use Tax"), QStringLiteral("استخدام الضريبة"));
    layout->addWidget(chUseTax);
    TaxGroup = newGroup(page, "TaxGroup", QString(), QString());
    layout->addWidget(TaxGroup);
    auto *tax = new QVBoxLayout(TaxGroup);

    TvelGroupBox *calculate =
        newGroup(TaxGroup, "GroupCalculateTax", QStringLiteral("Calculate tax"), QStringLiteral("احتساب الضريبة "));
    auto *c = new QVBoxLayout(calculate);
    // The three buttons share calculate as parent and form one exclusive set, hidden ones
    // included. If code checks a hidden button, the visible one shows as unchecked; clicking the
    // visible one clears the hidden choice.
    rb_Calculate_the_tax_on_the_price_before_deduction =
        newRadio(calculate, QStringLiteral("rb_Calculate_the_tax_on_the_price_before_deduction"),
                 QStringLiteral("Calculate the tax on the price before deduction"), QString());
    rb_Calculate_the_tax_on_the_price_after_deduction =
        newRadio(calculate, QStringLiteral("rb_Calculate_the_tax_on_the_price_after_deduction"),
                 QStringLiteral("Calculate the tax on the price after deduction"),
                 QStringLiteral("احتساب الضريبة على السعر بعد الخصم "));
    rb_Calculating_the_tax_on_bear = newRadio(calculate, QStringLiteral("rb_Calculating_the_tax_on_bear"),
                                              QStringLiteral("Calculating the tax on bear"), QString());
    rb_Calculate_the_tax_on_the_price_before_deduction->hide();
    rb_Calculating_the_tax_on_bear->hide();
    c->addWidget(rb_Calculate_the_tax_on_the_price_before_deduction);
    c->addWidget(rb_Calculate_the_tax_on_the_price_after_deduction);
    c->addWidget(rb_Calculating_the_tax_on_bear);
    tax->addWidget(calculate);

    TvelGroupBox *affect = newGroup(TaxGroup, "GroupAffectTax", QStringLiteral("Affect tax on items"),
                                    QStringLiteral("تطبيق الضريبة على الاصناف"));
    auto *a = new QVBoxLayout(affect);
    // Same pattern as above: one exclusive set of three, of which the single ratio for all
    // services stays visible. No button is checked here, so the choice comes from the code that
    // fills the page.
    rbEach_Service_has_its_own_ratio = newRadio(affect, QStringLiteral("rbEach_Service_has_its_own_ratio"),
                                                QStringLiteral("Each service has its own ratio"), QString());
    rbEach_group_is_subject_to_its_own_ratio =
        newRadio(affect, QStringLiteral("rbEach_group_is_subject_to_its_own_ratio"),
                 QStringLiteral("Each group is subject to its own ratio"), QString());
    rb_One_ratio_for_all_services =
        newRadio(affect, QStringLiteral("rb_One_ratio_for_all_services"), QStringLiteral(" One ratio for all services"),
                 QStringLiteral("نسبة موحدة لكل الخدمات "));
    rbEach_Service_has_its_own_ratio->hide();
    rbEach_group_is_subject_to_its_own_ratio->hide();
    a->addWidget(rbEach_Service_has_its_own_ratio);
    a->addWidget(rbEach_group_is_subject_to_its_own_ratio);
    a->addWidget(rb_One_ratio_for_all_services);
    tax->addWidget(affect);

    auto *rate = new QHBoxLayout;
    // The limit of 20 gives a minimum width of 80, and the maximum below caps it at 100. The value
    // is a percentage, as the label after it shows: 15 is entered for 15 %, not 0.15.
    txtTax_Ratio = newEdit(TaxGroup, "txtTax_Ratio", 20);
    txtTax_Ratio->setDataEntry(TxDataEntry::DeFloat);
    txtTax_Ratio->setMaximumWidth(100);
    rate->addWidget(
        Captioned<TvelLabel>(TaxGroup, QString(), QStringLiteral("Tax rate"), QStringLiteral("نسبة الضريبة ")));
    rate->addWidget(txtTax_Ratio);
    rate->addWidget(Captioned<TvelLabel>(TaxGroup, QString(), QStringLiteral("%"), QStringLiteral("%")));
    rate->addStretch();
    tax->addLayout(rate);
    // Hidden, so the user cannot change it here, yet it keeps a state that code can set and read.
    chAvoid_Saudian_of_tax =
        newCheck(TaxGroup, "chAvoid_Saudian_of_tax", QStringLiteral("Avoid Saudian of tax"), QString());
    chAvoid_Saudian_of_tax->hide();
    tax->addWidget(chAvoid_Saudian_of_tax);
    layout->addStretch();
    chUseTax->setControl(TaxGroup);
}
