// TSettingsGeneral: the general settings dialog, on which an administrator
// edits the centre's settings on seven pages (firm data and currency words,
// transaction options, printers and receipt sizes, invoice rounding, SMS, the
// e-claims provider data and tax). Opening reloads the settings of the
// logged-in user and shows them; Ok checks every number first, then writes
// the controls into the settings cache, saves it and loads it again; Cancel
// keeps nothing. The passwords are shown masked. The company logo is a
// picture file named under "LogoPath" in section "Logo" of the client's
// settings file.
#pragma once

#include "common/SetupData.h"

#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class TqalCheckBox;
class TvelBitBtn;
class TvelEdit;
class TvelForm;
class TvelGroupBox;
class TvelPageControl;
class TvelRadioButton;

class TSettingsGeneral : public QWidget
{
public:
    explicit TSettingsGeneral(QWidget *parent = nullptr);

    TvelForm *Fx = nullptr;
    TvelPageControl *Pages = nullptr;

    // General.
    TvelEdit *FirmName, *Address, *Phone, *Fax, *CurrName1, *CurrName2, *CurrName3, *CurrName4, *Provider_id;
    TqalCheckBox *ChUseZakateRestriction, *ChAddTaxNoForCustomer;
    TvelEdit *xCommCertificate, *xVatNumber, *xBuild_No, *xstreet_Name, *xDistrict, *xCity, *xCountry, *xPostal_code,
        *xAditional_No;
    QLabel *Img;
    TvelBitBtn *btnPhoto, *btnDeletePhoto;

    // Transactions.
    TqalCheckBox *ConsultVoucherID_allowed, *PreviewReceipt, *ReferalVoucherID_allowed, *InvoiceVoucherID_allowed,
        *TimeAM_PM, *DateTime_allowed, *UseHijriCalender, *Roundtonearesttwodecimalpoint, *ShowingPeriodics,
        *showtotalfrontdesk, *ShowPatientHistory, *chForceChangeServiceCostinNoraml;
    QComboBox *ConsultID;
    TvelEdit *WarnDayInc;

    // Printing: Printer[1] to Printer[4].
    std::array<QComboBox *, 5> Printer{};
    TvelEdit *xInv_width, *xInv_hieght, *xCompInvWidth, *xCompInvHieght;

    // Invoice fractions: R0 to R4 normal invoices, R5 to R9 insurance invoices.
    std::array<TvelRadioButton *, 10> R{};

    // SMS.
    TqalCheckBox *ChSendSMS, *chHeader, *chPatient, *chDoctor, *chClinic, *chRes, *ChFooter, *ChUniformat;
    TvelGroupBox *SmsGroup;
    TvelEdit *txtHeader, *txtfooter, *txtDomain, *txtUserName, *txtPassword;
    TvelRadioButton *rbAarabic, *rbEnglish;

    // Waseel.
    TqalCheckBox *chWaseelSwitchActive;
    TvelGroupBox *WaseelGroup;
    TvelEdit *FirmName2, *SwitchFormatVer, *PMAVer, *SourceID, *Password, *Address2, *Address_2, *City, *Phone2, *Fax2,
        *PostalCode, *MOHNumber, *CCHINumber, *CRNumber, *MohExpDate, *CCHIExpDate, *CRExpDate, *BankName, *BankBranch,
        *IBANNumber;
    TvelBitBtn *btnMohExpDate, *btnCCHIExpDate, *btnCRExpDate;

    // Tax.
    TqalCheckBox *chUseTax, *chAvoid_Saudian_of_tax;
    TvelGroupBox *TaxGroup;
    TvelRadioButton *rb_Calculate_the_tax_on_the_price_before_deduction,
        *rb_Calculate_the_tax_on_the_price_after_deduction, *rb_Calculating_the_tax_on_bear,
        *rbEach_Service_has_its_own_ratio, *rbEach_group_is_subject_to_its_own_ratio, *rb_One_ratio_for_all_services;
    TvelEdit *txtTax_Ratio;

    TvelBitBtn *btnOk, *btnCancel;

    // The calendar picker of the expiry buttons (Hijri flag; 0 when cancelled)
    // and the picture chooser of btnPhoto (empty when cancelled); tests put
    // their own in place.
    std::function<int(bool hijri)> PickDate;
    std::function<QString()> ChoosePicture;

    // Copies the settings cache into the controls.
    void ShowSettings();
    // The settings as the controls hold them, over `data` and `names`; false,
    // with the reason and the box at fault, when a box that must hold a
    // number holds something else, or the warning days are below 0 (nothing
    // is changed then).
    bool ReadControls(TAppSetupDataRec &data, TCurrNames &names, QString *error, QWidget **box);

    void btnOkClick();
    void btnPhotoClick();
    void btnDeletePhotoClick();

private:
    void buildGeneralPage();
    void buildTransactionsPage();
    void buildPrintingPage();
    void buildFractionsPage();
    void buildSmsPage();
    void buildWaseelPage();
    void buildTaxPage();
    void pickExpiryDate(TvelEdit *box);
    void showLogo();
    void setLogo(const QString &file);
    QWidget *newPage(const QString &english, const QString &arabic);
};

// Opens the dialog when the user may open "Settings_General" and it is not
// open yet (an open one comes to the front); a refusal does nothing.
void ShowSettingsGeneral();
