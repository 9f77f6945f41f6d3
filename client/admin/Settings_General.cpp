// The general settings dialog: the copy of the settings cache into the
// controls and back, the logo and the expiry-date pickers; its pages as built
// are Settings_General_Pages.cpp.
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

namespace {

// Carries the settings between the global cache (SetupData and CurrNames) and the dialog's
// controls. The constructor builds the pages, wires the buttons, loads the cache and calls
// ShowSettings; from then on edits live only in the controls. Ok has ReadControls fill local
// copies, and only when that succeeds do they replace the cache, which is then saved and loaded
// again. The three expiry dates travel in two forms: the box shows text, while its tooltip holds
// the integer that is read back. The logo stays outside this cycle, since setLogo writes its path
// straight to the settings file.
const QString logoSection = QStringLiteral("Logo");
const QString logoKey = QStringLiteral("LogoPath");

// The number a box holds, read strictly: blanks around it are allowed, nothing else.
bool intOf(const TvelEdit *box, int *value)
{
    // toInt also refuses an empty box and a number too large for an int, such as 3000000000. It
    // then yields 0, so callers must go by the returned flag and not by the value.
    bool ok = false;
    *value = box->text().trimmed().toInt(&ok);
    return ok;
}

QString notANumber(const QString &text)
{
    return Vel::LangText(QStringLiteral("'%1' ليس رقماً صحيحاً.").arg(text),
                         QStringLiteral("'%1' is not a valid number.").arg(text));
}

} // namespace

// The order matters: pages first, then the buttons and their connections, then the form helper,
// and the data last, when every control exists to receive it.
TSettingsGeneral::TSettingsGeneral(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsGeneral"));
    PickDate = [](bool hijri) { return PickDateToday(hijri); };
    ChoosePicture = [this] {
        return QFileDialog::getOpenFileName(
            this, Vel::LangText(QStringLiteral("اختيار صورة"), QStringLiteral("Select picture")), QString(),
            QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif)"));
    };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, QStringLiteral("General settings"), QStringLiteral("خيارات عامة")));
    Pages = new TvelPageControl(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Every page's tab in sight: the dialog is as wide as its seven tabs.
    Pages->tabBar()->setUsesScrollButtons(false);
    layout->addWidget(Pages);
    // The control pointers have no initial value in the class, so these builders must run before
    // the connections below and before ShowSettings, which use them unchecked.
    buildGeneralPage();
    buildTransactionsPage();
    buildPrintingPage();
    buildFractionsPage();
    buildSmsPage();
    buildWaseelPage();
    buildTaxPage();

    btnOk = NewOkButton(this);
    btnOk->setHotKey(QKeyCombination(Qt::CTRL, Qt::Key_S));
    btnOk->setHint_e(QStringLiteral("Ctrl+S"));
    btnOk->setHint_a(QStringLiteral("Ctrl+S"));
    btnCancel = NewCancelButton(this);
    btnCancel->setHint_e(QStringLiteral("Esc"));
    btnCancel->setHint_a(QStringLiteral("Esc"));
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));
    connect(btnOk, &TvelBitBtn::Click, this, [this] { btnOkClick(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QWidget::close);
    connect(btnPhoto, &TvelBitBtn::Click, this, [this] { btnPhotoClick(); });
    connect(btnDeletePhoto, &TvelBitBtn::Click, this, [this] { btnDeletePhotoClick(); });
    // Pairs each picker button with the box it fills; a further expiry date needs an entry here
    // and in the date table of ShowSettings, and a line in ReadControls.
    const std::pair<TvelBitBtn *, TvelEdit *> expiry[] = {
        {btnMohExpDate, MohExpDate}, {btnCCHIExpDate, CCHIExpDate}, {btnCRExpDate, CRExpDate}};
    // The box pointer is captured by value, so each button keeps its own box after the loop has
    // ended.
    for (const auto &[button, box] : expiry)
        connect(button, &TvelBitBtn::Click, this, [this, box = box] { pickExpiryDate(box); });

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("General settings"));
    Fx->setCaption_a(QStringLiteral("خيارات عامة"));
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoAutoFree);
    Fx->Loaded();

    Pages->setActivePageIndex(0);
    // ShowSettings reads only the cache, so the load has to come first; otherwise the controls
    // would show whatever the cache held before.
    LoadSettings(CurrentUser.User_id);
    ShowSettings();
    // Once this setting is stored as on, it cannot be switched off in this dialog. The test needs
    // the tick that ShowSettings has just placed.
    if (ChUseZakateRestriction->isChecked())
        ChUseZakateRestriction->setEnabled(false);
    showLogo();
    // Sized once the fonts of the interface language are in place.
    ensurePolished();
    setFixedSize(sizeHint());
}

// Only reads the cache. A stored value that matches no entry of a combo box or radio group leaves
// it without a choice made here, and ReadControls decides what such a gap becomes.
void TSettingsGeneral::ShowSettings()
{
    const TAppSetupDataRec &d = SetupData;
    FirmName->setText(d.FirmInfo.FirmName);
    Address->setText(d.FirmInfo.Address);
    Phone->setText(d.FirmInfo.Phone);
    Fax->setText(d.FirmInfo.Fax);
    // Slot 0 is a filler, so that the index of a box equals the index of its word in CurrNames,
    // which is used from 1 to 4.
    TvelEdit *words[] = {nullptr, CurrName1, CurrName2, CurrName3, CurrName4};
    for (int i = 1; i <= 4; ++i)
        words[i]->setText(CurrNames[size_t(i)]);
    Provider_id->setText(QString::number(d.Provider_id));
    ChUseZakateRestriction->setChecked(d.UseZakateRestriction);
    ChAddTaxNoForCustomer->setChecked(d.AddTaxNoForCustomer);
    xCommCertificate->setText(d.CommCertificate);
    xVatNumber->setText(d.VatNumber);
    xBuild_No->setText(d.Build_No);
    xstreet_Name->setText(d.street_Name);
    xDistrict->setText(d.District);
    xCity->setText(d.City);
    xCountry->setText(d.Country);
    xPostal_code->setText(d.Postal_code);
    xAditional_No->setText(d.Aditional_No);

    ConsultVoucherID_allowed->setChecked(d.ConsultVoucherID_allowed);
    PreviewReceipt->setChecked(d.PreviewReceipt);
    ReferalVoucherID_allowed->setChecked(d.ReferalVoucherID_allowed);
    InvoiceVoucherID_allowed->setChecked(d.InvoiceVoucherID_allowed);
    TimeAM_PM->setChecked(d.TimeAM_PM);
    DateTime_allowed->setChecked(d.DateTime_allowed);
    UseHijriCalender->setChecked(d.UseHijri);
    // findData gives -1 for an id the box does not list, which clears the selection; ReadControls
    // then stores 0.
    ConsultID->setCurrentIndex(ConsultID->findData(d.ConsultID));
    WarnDayInc->setText(QString::number(d.WarnDayInc));
    Roundtonearesttwodecimalpoint->setChecked(d.RoundToNearestTwoDecimalPoint);
    ShowingPeriodics->setChecked(d.ShowingPeriodics);
    showtotalfrontdesk->setChecked(d.ShowTotalonFrontDesk);
    ShowPatientHistory->setChecked(d.ShowPatientHistory);
    chForceChangeServiceCostinNoraml->setChecked(d.ForceChangeServiceCostinNoraml);

    xInv_width->setText(QString::number(d.Normal_Inv_width));
    xInv_hieght->setText(QString::number(d.Normal_Inv_height));
    xCompInvWidth->setText(QString::number(d.Company_Inv_width));
    xCompInvHieght->setText(QString::number(d.Company_Inv_height));
    for (int i = 1; i <= 4; ++i) {
        // The setting is a position in the box's list, not a printer name. A position outside the
        // list, such as 5 where only three entries exist, is shown as no selection and read back
        // as -1.
        const int stored = d.Printer[size_t(i)];
        Printer[size_t(i)]->setCurrentIndex(stored >= 0 && stored < Printer[size_t(i)]->count() ? stored : -1);
    }

    // The stored number is itself the index into R. The range checks keep each setting in its own
    // half, so a normal-invoice value of 7 cannot tick a button of the insurance group, and they
    // keep the index inside the array.
    if (d.RoundingNormalInvoice >= 0 && d.RoundingNormalInvoice <= 4)
        R[size_t(d.RoundingNormalInvoice)]->setChecked(true);
    if (d.RoundingInsuranceInvoice >= 5 && d.RoundingInsuranceInvoice <= 9)
        R[size_t(d.RoundingInsuranceInvoice)]->setChecked(true);

    ChSendSMS->setChecked(d.SMSAllow);
    chHeader->setChecked(d.SMSSendHeader);
    txtHeader->setText(d.SMSHeaderStr);
    chPatient->setChecked(d.SMSSendPatient);
    chDoctor->setChecked(d.SMSSendDoctor);
    chClinic->setChecked(d.SMSSendClinic);
    chRes->setChecked(d.SMSSendReservations);
    ChFooter->setChecked(d.SMSSendFooter);
    txtfooter->setText(d.SMSfooterStr);
    txtDomain->setText(d.SMSDomainName);
    txtUserName->setText(d.SMSUserName);
    txtPassword->setText(d.SMSPassword);
    // Values other than 1 and 2 tick neither button here; on reading back, anything but a ticked
    // Arabic button is stored as 1.
    if (d.SMSLang == 2)
        rbAarabic->setChecked(true);
    else if (d.SMSLang == 1)
        rbEnglish->setChecked(true);
    ChUniformat->setChecked(d.smsUniFormat);

    // This block has its own firm name, address, phone and city, separate from the firm data
    // above: City belongs here, xCity to the general page.
    const TWFirmInfo &w = d.WaseelInfo;
    chWaseelSwitchActive->setChecked(d.WaseelSwitchActive);
    FirmName2->setText(w.FirmName);
    SwitchFormatVer->setText(w.SwitchFormatVer);
    PMAVer->setText(w.PMAVer);
    SourceID->setText(w.SourceID);
    Password->setText(w.Password);
    Address2->setText(w.Address);
    Address_2->setText(w.Address_2);
    City->setText(w.City);
    Phone2->setText(w.Phone);
    Fax2->setText(w.Fax);
    PostalCode->setText(w.PostalCode);
    MOHNumber->setText(QString::number(w.MOHNumber));
    CCHINumber->setText(QString::number(w.CCHINumber));
    CRNumber->setText(QString::number(w.CRNumber));
    // The tooltip is more than a hint: it carries the date as the integer that ReadControls takes,
    // because the slash text is never parsed back. Any code that changes one of these boxes must
    // set both.
    const std::pair<TvelEdit *, int> dates[] = {
        {MohExpDate, w.MOHExpDate}, {CCHIExpDate, w.CCHIExpDate}, {CRExpDate, w.CRExpDate}};
    for (const auto &[box, date] : dates) {
        box->setText(IntDateToSlashText(date));
        box->setToolTip(QString::number(date));
    }
    BankName->setText(w.BankName);
    BankBranch->setText(w.BankBranch);
    IBANNumber->setText(w.IBANNumber);

    chUseTax->setChecked(d.UseTax);
    rb_Calculate_the_tax_on_the_price_before_deduction->setChecked(d.Calculate_the_tax_on_the_price_before_deduction);
    rb_Calculate_the_tax_on_the_price_after_deduction->setChecked(d.Calculate_the_tax_on_the_price_after_deduction);
    rb_Calculating_the_tax_on_bear->setChecked(d.Calculating_the_tax_on_bear);
    rbEach_Service_has_its_own_ratio->setChecked(d.Each_Service_has_its_own_ratio);
    rbEach_group_is_subject_to_its_own_ratio->setChecked(d.Each_group_is_subject_to_its_own_ratio);
    rb_One_ratio_for_all_services->setChecked(d.One_ratio_for_all_services);
    txtTax_Ratio->setText(d.Tax_Ratio.toPlainString());
    chAvoid_Saudian_of_tax->setChecked(d.Avoid_Saudian_of_tax);

    // Boxes ticked in code enable their controls as a click would.
    for (TqalCheckBox *box : {ChSendSMS, chHeader, ChFooter, chWaseelSwitchActive, chUseTax})
        box->Control()->setEnabled(box->isChecked());
}

// Works on copies and hands them over only at the very end, so a failure leaves the caller's data
// as it was. On failure *error and *box are both set; on success neither is touched, so the caller
// should initialise them.
bool TSettingsGeneral::ReadControls(TAppSetupDataRec &data, TCurrNames &names, QString *error, QWidget **box)
{
    // Starting from the caller's values, and not from an empty record, keeps every setting that
    // has no control on this dialog.
    TAppSetupDataRec d = data;
    TCurrNames n = names;
    // Every number first, so a wrong box changes nothing.
    struct Number
    {
        TvelEdit *box;
        int *field;
    };
    // Refers into the copy d, not into data, so writes through it are dropped with the copy on
    // failure.
    TWFirmInfo &w = d.WaseelInfo;
    // The order of this table decides which box is reported when several are wrong, as the loop
    // stops at the first. An empty box counts as wrong, so a number not in use has to be entered
    // as 0.
    const Number numbers[] = {{MOHNumber, &w.MOHNumber},
                              {CCHINumber, &w.CCHINumber},
                              {CRNumber, &w.CRNumber},
                              {WarnDayInc, &d.WarnDayInc},
                              {xInv_width, &d.Normal_Inv_width},
                              {xInv_hieght, &d.Normal_Inv_height},
                              {xCompInvWidth, &d.Company_Inv_width},
                              {xCompInvHieght, &d.Company_Inv_height}};
    for (const Number &number : numbers) {
        if (!intOf(number.box, number.field)) {
            *error = notANumber(number.box->text());
            *box = number.box;
            // By now d holds the numbers read so far and a 0 for the failed one; leaving here
            // discards them all.
            return false;
        }
    }
    // A warning period before a contract's end is never negative: said, not changed.
    if (d.WarnDayInc < 0) {
        *error = Vel::LangText(QStringLiteral("عدد أيام الإخطار قبل نهاية تعاقد الشركة لا يقل عن صفر."),
                               QStringLiteral("The number of days of warning before a company contract's end "
                                              "cannot be below 0."));
        *box = WarnDayInc;
        return false;
    }
    // Parsed as Currency and not as a floating-point number, matching the plain text that
    // ShowSettings writes into the box.
    const std::optional<Currency> ratio = Currency::parse(txtTax_Ratio->text().trimmed());
    if (!ratio) {
        *error = notANumber(txtTax_Ratio->text());
        *box = txtTax_Ratio;
        return false;
    }
    d.Tax_Ratio = *ratio;

    d.WaseelSwitchActive = chWaseelSwitchActive->isChecked();
    w.FirmName = FirmName2->text();
    w.SwitchFormatVer = SwitchFormatVer->text();
    w.PMAVer = PMAVer->text();
    w.SourceID = SourceID->text();
    w.Password = Password->text();
    w.Address = Address2->text();
    w.Address_2 = Address_2->text();
    w.City = City->text();
    w.Phone = Phone2->text();
    w.Fax = Fax2->text();
    w.PostalCode = PostalCode->text();
    // The integer comes from the tooltip, where ShowSettings or pickExpiryDate has put it; the
    // text of the box is for display only.
    w.MOHExpDate = MohExpDate->toolTip().toInt();
    w.CCHIExpDate = CCHIExpDate->toolTip().toInt();
    w.CRExpDate = CRExpDate->toolTip().toInt();
    w.BankName = BankName->text();
    w.BankBranch = BankBranch->text();
    w.IBANNumber = IBANNumber->text();

    d.FirmInfo.FirmName = FirmName->text();
    d.FirmInfo.Address = Address->text();
    d.FirmInfo.Phone = Phone->text();
    d.FirmInfo.Fax = Fax->text();
    // The index of the ticked button is the stored value: R[3] gives 3 for normal invoices, R[7]
    // gives 7 for insurance invoices. A group with nothing ticked keeps the value it had in d.
    for (int i = 0; i <= 9; ++i) {
        if (R[size_t(i)]->isChecked())
            (i < 5 ? d.RoundingNormalInvoice : d.RoundingInsuranceInvoice) = i;
    }
    d.TimeAM_PM = TimeAM_PM->isChecked();
    const TvelEdit *words[] = {nullptr, CurrName1, CurrName2, CurrName3, CurrName4};
    for (int i = 1; i <= 4; ++i)
        n[size_t(i)] = words[i]->text();
    // Without a selection currentData has no id to give, so 0 is stored explicitly.
    d.ConsultID = ConsultID->currentIndex() < 0 ? 0 : ConsultID->currentData().toInt();
    d.ConsultVoucherID_allowed = ConsultVoucherID_allowed->isChecked();
    d.ReferalVoucherID_allowed = ReferalVoucherID_allowed->isChecked();
    d.InvoiceVoucherID_allowed = InvoiceVoucherID_allowed->isChecked();
    d.PreviewReceipt = PreviewReceipt->isChecked();
    d.ShowingPeriodics = ShowingPeriodics->isChecked();
    for (int i = 1; i <= 4; ++i)
        d.Printer[size_t(i)] = Printer[size_t(i)]->currentIndex();
    d.RoundToNearestTwoDecimalPoint = Roundtonearesttwodecimalpoint->isChecked();
    d.DateTime_allowed = DateTime_allowed->isChecked();
    d.ShowTotalonFrontDesk = showtotalfrontdesk->isChecked();
    d.UseHijri = UseHijriCalender->isChecked();
    d.Provider_id = Provider_id->text().trimmed().toInt();
    d.ShowPatientHistory = ShowPatientHistory->isChecked();

    d.SMSAllow = ChSendSMS->isChecked();
    d.SMSSendHeader = chHeader->isChecked();
    d.SMSHeaderStr = txtHeader->text();
    d.SMSSendPatient = chPatient->isChecked();
    d.SMSSendDoctor = chDoctor->isChecked();
    d.SMSSendClinic = chClinic->isChecked();
    d.SMSSendReservations = chRes->isChecked();
    d.SMSSendFooter = ChFooter->isChecked();
    d.SMSfooterStr = txtfooter->text();
    d.SMSDomainName = txtDomain->text();
    d.SMSUserName = txtUserName->text();
    d.SMSPassword = txtPassword->text();
    d.SMSLang = rbAarabic->isChecked() ? 2 : 1;
    d.smsUniFormat = ChUniformat->isChecked();
    d.ForceChangeServiceCostinNoraml = chForceChangeServiceCostinNoraml->isChecked();

    d.UseTax = chUseTax->isChecked();
    d.Calculate_the_tax_on_the_price_before_deduction = rb_Calculate_the_tax_on_the_price_before_deduction->isChecked();
    d.Calculate_the_tax_on_the_price_after_deduction = rb_Calculate_the_tax_on_the_price_after_deduction->isChecked();
    d.Calculating_the_tax_on_bear = rb_Calculating_the_tax_on_bear->isChecked();
    d.Each_Service_has_its_own_ratio = rbEach_Service_has_its_own_ratio->isChecked();
    d.Each_group_is_subject_to_its_own_ratio = rbEach_group_is_subject_to_its_own_ratio->isChecked();
    d.One_ratio_for_all_services = rb_One_ratio_for_all_services->isChecked();
    d.Avoid_Saudian_of_tax = chAvoid_Saudian_of_tax->isChecked();

    d.VatNumber = xVatNumber->text();
    // A disabled check box still reports its tick, so a restriction that the constructor has
    // locked is written back as on.
    d.UseZakateRestriction = ChUseZakateRestriction->isChecked();
    d.AddTaxNoForCustomer = ChAddTaxNoForCustomer->isChecked();
    d.Build_No = xBuild_No->text();
    d.street_Name = xstreet_Name->text();
    d.District = xDistrict->text();
    d.City = xCity->text();
    d.Country = xCountry->text();
    d.Postal_code = xPostal_code->text();
    d.Aditional_No = xAditional_No->text();
    d.CommCertificate = xCommCertificate->text();

    // The only writes to the caller's objects; a new check must return before this point to keep
    // the call all or nothing.
    data = d;
    names = n;
    return true;
}

// Runs in fixed steps: read into copies, report a wrong box, fill the cache, save, reload, close.
void TSettingsGeneral::btnOkClick()
{
    QString error;
    QWidget *box = nullptr;
    TAppSetupDataRec data = SetupData;
    TCurrNames names = CurrNames;
    if (!ReadControls(data, names, &error, &box)) {
        // Climbs from the faulty box to the tab sheet that holds it and brings that page forward,
        // as the box may sit on a page that is not showing when the message appears.
        if (auto *page = box ? box->parentWidget() : nullptr) {
            while (page && !qobject_cast<TvelTabSheet *>(page))
                page = page->parentWidget();
            if (auto *sheet = qobject_cast<TvelTabSheet *>(page))
                Pages->setActivePage(sheet);
        }
        // Control must not come back from this call, since the lines below go on to fill the cache
        // and save.
        ShowErrorAbort(error, box);
    }
    // SaveSettings is given only the user's id, so the edited values have to be in the cache
    // before it is called.
    SetupData = data;
    CurrNames = names;
    const bool saved = SaveSettings(CurrentUser.User_id);
    // Reloaded before the result is looked at, so the cache is refreshed from the stored settings
    // even when part of the save failed.
    LoadSettings(CurrentUser.User_id);
    if (!saved)
        ShowErrorAbort(Vel::LangText(
            QStringLiteral("لم يتم حفظ كل الإعدادات؛ سجل البرنامج يذكر ما لم يحفظ منها."),
            QStringLiteral("Not every setting could be saved; the program's log names the ones left out.")));
    close();
}

void TSettingsGeneral::pickExpiryDate(TvelEdit *box)
{
    // The calendar follows the cached setting, not the check box on the transactions page: a tick
    // changed there affects the picker only after Ok has stored it and the dialog is opened again.
    const int date = PickDate(SetupData.UseHijri);
    box->setText(IntDateToSlashText(date));
    box->setToolTip(QString::number(date));
}

// The one place that changes the logo, keeping the stored path and the picture on show in step:
// either both are set or both are emptied.
void TSettingsGeneral::setLogo(const QString &file)
{
    QPixmap picture;
    // The blank test comes first so that load is tried only with a real path. A file that cannot
    // be read as a picture is treated like no logo at all.
    if (file.trimmed().isEmpty() || !picture.load(file)) {
        Vel::IniWriteValue(logoSection, logoKey, QString());
        Img->clear();
        return;
    }
    Vel::IniWriteValue(logoSection, logoKey, file);
    // Fits the picture inside the label without distortion: 400 by 200 in a label of 100 by 100
    // becomes 100 by 50. Only the copy on show is scaled; the file stays as it is.
    Img->setPixmap(picture.scaled(Img->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TSettingsGeneral::showLogo()
{
    setLogo(Vel::IniReadValue(logoSection, logoKey, QString()).toString());
}

void TSettingsGeneral::btnPhotoClick()
{
    setLogo(ChoosePicture());
}

void TSettingsGeneral::btnDeletePhotoClick()
{
    // The question is asked only when a path is stored; with none there is nothing to lose, and
    // setLogo just empties the setting and the label again.
    if (!Vel::IniReadValue(logoSection, logoKey, QString()).toString().isEmpty()
        && !SelectYes(
            Vel::LangText(QStringLiteral("هل تريد إلغاء شعار المنشأة؟"), QStringLiteral("Remove the company logo?")),
            false))
        return;
    setLogo(QString());
}

// The right is checked before looking for an open dialog, so a user without it cannot bring
// forward one that is already there. The key must match the one added in RegisterSettingsCommands.
void ShowSettingsGeneral()
{
    if (!HasPermission(u"Settings_General", u"Open"))
        return;
    // Finds the dialog by the object name its constructor sets; if the two texts differed, each
    // call would open another dialog.
    if (BringFormToFront(QStringLiteral("SettingsGeneral")))
        return;
    ShowInMainWindow(new TSettingsGeneral);
}
