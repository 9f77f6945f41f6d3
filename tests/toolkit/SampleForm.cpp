// Builds the sample screen.
#include "SampleForm.h"

#include "toolkit/VelFonts.h"

// Creates a form with bilingual controls, each text set apart for Arabic (_a) and English (_e).
// The controls get the form, or the group box in it, as parent, and so go when the form is
// deleted. The TvelForm manager is told Loaded last, once the captions, fonts and menu texts are
// in place.
QFont arabicFont()
{
    return VelFonts::winFont(QStringLiteral("Simplified Arabic"), 15, true);
}

QFont englishFont()
{
    return VelFonts::winFont(QStringLiteral("Tahoma"), 11);
}

SampleForm::SampleForm(bool load)
{
    VelFonts::installSubstitutions();
    form = new QWidget;
    guard = form;
    form->setObjectName(QStringLiteral("CustList"));
    form->resize(420, 260);
    fx = new TvelForm(form);
    fx->setCaption_a(QStringLiteral("ملفات المرضى"));
    fx->setCaption_e(QStringLiteral("Patients' files"));

    title = new TvelPanel(form);
    title->setGeometry(0, 0, 420, 34);
    title->setGradFill(true);
    title->setCaption_a(QStringLiteral("بيانات المريض"));
    title->setCaption_e(QStringLiteral("Patient data"));
    title->setFont_a(arabicFont());
    title->setFont_e(englishFont());

    nameLabel = new TvelLabel(form);
    nameLabel->setObjectName(QStringLiteral("LblName"));
    nameLabel->setGeometry(10, 50, 101, 21);
    nameLabel->setCaption_a(QStringLiteral("اسم المريض"));
    nameLabel->setCaption_e(QStringLiteral("Patient name"));
    nameLabel->setFont_a(arabicFont());
    nameLabel->setFont_e(englishFont());

    // Gets no Arabic caption or fonts, unlike nameLabel, so tests have a control with a text in
    // one language.
    englishOnly = new TvelLabel(form);
    englishOnly->setGeometry(10, 80, 101, 21);
    englishOnly->setCaption_e(QStringLiteral("File No."));

    save = new TvelSpeedButton(form);
    save->setObjectName(QStringLiteral("BtnSave"));
    save->setGeometry(10, 220, 90, 28);
    save->setCaption_a(QStringLiteral("حفظ"));
    save->setCaption_e(QStringLiteral("Save"));
    save->setHint_a(QStringLiteral("حفظ البيانات"));
    save->setHint_e(QStringLiteral("Save the data"));
    save->setHotKey(0x71); // F2

    print = new TvelSpeedButton(form);
    print->setObjectName(QStringLiteral("BtnPrint"));
    print->setGeometry(110, 220, 90, 28);
    print->setCaption_a(QStringLiteral("طباعة"));
    print->setCaption_e(QStringLiteral("Print"));
    // Print gets an Arabic hint and no English one, the one-sided case for hints.
    print->setHint_a(QStringLiteral("طباعة الملف"));

    active = new TvelCheckBox(form);
    active->setGeometry(10, 110, 120, 20);
    active->setCaption_a(QStringLiteral("نشط"));
    active->setCaption_e(QStringLiteral("Active"));

    group = new TvelGroupBox(form);
    group->setGeometry(200, 50, 200, 120);
    group->setCaption_a(QStringLiteral("طريقة الدفع"));
    group->setCaption_e(QStringLiteral("Payment"));
    // A child of the group box, so its position counts from there: (10, 30) in a group at (200,
    // 50) is (210, 80) on the form.
    cash = new TvelRadioButton(group);
    cash->setGeometry(10, 30, 120, 20);
    cash->setCaption_a(QStringLiteral("نقدي"));
    cash->setCaption_e(QStringLiteral("Cash"));

    deleteRow = new QAction(form);
    deleteRow->setObjectName(QStringLiteral("MnuDelete"));
    deleteRow->setText(QStringLiteral("Delete"));
    // The English menu text differs from the action's own "Delete", which shows whether the table
    // was applied.
    fx->BiMenuItems().add(QStringLiteral("MnuDelete"), QStringLiteral("حذف"), QStringLiteral("Delete row"));
    // With load false the caller can still change things before calling Loaded itself.
    if (load)
        fx->Loaded();
}

SampleForm::~SampleForm()
{
    // The guard turns null when a test has already destroyed the form, and deleting null does
    // nothing.
    delete guard.data();
}
