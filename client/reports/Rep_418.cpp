// Report 418, the patient visit card.
#include "client/reports/Rep_418.h"

#include "client/core/CommonClient.h"
#include "client/patients/Cust_Select.h"
#include "client/reports/PatientReportTexts.h"
#include "client/reports/Rep_418Rules.h"
#include "client/services/CustomerLookups.h"
#include "client/services/ListFills.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/StringField.h"
#include "toolkit/Captioned.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelLabel.h"

#include <QGridLayout>

namespace {

// Runs the dialog that prints a visit card for one patient. beforeOpen has the patient picked and
// read before the dialog shows, and keeps the number in m_patient for buildSql. The doctor list
// then drives the clinic list, and setVariables looks up the names of both choices for the
// template. Two calculated fields of db, filled row by row, supply the phone and age texts.
ReportDialogSetup setup418()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("418");
    s.captionA = QStringLiteral("بطاقة زيارة مريض");
    s.size = QSize(440, 300);
    s.messages = TxBiStrings{{1, QStringLiteral("يجب تحديد الطبيب."), QStringLiteral("Doctor must be specified.")},
                             {2, QStringLiteral("يجب تحديد العيادة."), QStringLiteral("Clinic must be specified.")},
                             // The doctors' and clinics' name column of the interface language.
                             {3, QStringLiteral("Name_a"), QStringLiteral("Name_e")}};
    return s;
}

// Adds a text field of up to 100 characters that is filled on the client. The query does not
// select it, so OnCalcFields has to give it its value.
Field &addCalculatedText(ClientDataSet &set, const QString &name)
{
    Field &field = set.Add<StringField>(name, 100);
    field.SetFieldKind(FieldKind::Calculated);
    return field;
}

} // namespace

TRep418::TRep418(QWidget *parent) : TReportDialog(setup418(), parent)
{
    QWidget *panel = addPatientPanel();
    Doctor_id = addDoctorList();
    // The clinic list gets its rows from the Change handler below, because they depend on the
    // doctor.
    Clinic_id = addLookup(QStringLiteral("Clinic_id"), QStringLiteral("Clinic"), QStringLiteral("العيادة"), QString(),
                          QString(), QString(), QString());
    // The focus the Ok flow gives back to the first input goes to the doctor list.
    panel->setFocusProxy(Doctor_id);
    // Each change of doctor refills the clinics from that doctor's duty rows. With a blank doctor
    // code, ClinicsSql compares Doctor_id with 0 instead of leaving the condition unfinished.
    connect(Doctor_id, &LookupComboBase::Change, this, [this] {
        FillComboFromProvider(*Clinic_id, Rep418::ClinicsSql(Doctor_id->Data()), QStringLiteral("Item_id"),
                              QStringLiteral("Name_e"), QStringLiteral("Name_a"));
    });
    checkLookupChosen(Doctor_id, 1);
    checkLookupChosen(Clinic_id, 2);

    // The handler below finds these two fields by name, so the names must stay the same in both
    // places.
    addCalculatedText(db, QStringLiteral("AgeName"));
    addCalculatedText(db, QStringLiteral("OnePhone"));
    db.OnCalcFields = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("OnePhone"))
            .SetAsString(PatientReportTexts::OnePhone(set.FieldByName(QStringLiteral("Phone")).AsString()));
        // The age is worked out against today's date, so the same card printed on a later day can
        // show another age.
        set.FieldByName(QStringLiteral("AgeName"))
            .SetAsString(PatientReportTexts::AgeName(set.FieldByName(QStringLiteral("Birth_date")).AsInteger(),
                                                     QDate::currentDate()));
    };
}

// Builds the rows of captions and patient values, sets the label members that beforeOpen fills,
// and returns the panel so that the constructor can redirect its focus.
QWidget *TRep418::addPatientPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PatientPanel"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    const auto row = [&](const QString &name, const QString &captionE, const QString &captionA) {
        // The row count is read before the widgets are added, so each call takes the next free
        // row. An empty QGridLayout already counts one row, so the five rows land on 1 to 5.
        const int at = grid->rowCount();
        grid->addWidget(Captioned<TvelLabel>(panel, captionE, captionA), at, 0);
        auto *value = new TvelLabel(panel);
        value->setObjectName(name);
        grid->addWidget(value, at, 1);
        return value;
    };
    lblName = row(QStringLiteral("lblName"), QStringLiteral("Patient"), QStringLiteral("المريض"));
    lblFileType = row(QStringLiteral("lblFileType"), QStringLiteral("File type"), QStringLiteral("نوع الملف"));
    lblClass = row(QStringLiteral("lblClass"), QStringLiteral("Class"), QStringLiteral("الفئة"));
    lblCompany = row(QStringLiteral("lblCompany"), QStringLiteral("Company"), QStringLiteral("الشركة"));
    lblBalance = row(QStringLiteral("lblBalance"), QStringLiteral("Balance"), QStringLiteral("الرصيد"));
    addRow(nullptr, panel);
    return panel;
}

void TRep418::beforeOpen(bool &cancel)
{
    TReportDialog::beforeOpen(cancel);
    // The dialog opens only for a patient picked and read.
    cancel = true;
    // A zero number means that no patient was picked; the return leaves cancel set, and the dialog
    // does not open.
    const Currency chosen = SelectPatient();
    if (chosen.isZero())
        return;
    CustInfoRec info;
    if (!GetCustomerInfo(info, 0, chosen))
        return;
    // Stored only after the patient has been read, so the query prints the same patient that the
    // labels show.
    m_patient = chosen;
    // The name is set in both languages, while the other labels get a single text.
    lblName->setCaption_a(info.Cust_name);
    lblName->setCaption_e(info.Cust_name_e);
    lblBalance->setText(info.BalanceText);
    lblCompany->setText(info.CompanyName);
    lblFileType->setText(info.FileTypeName);
    lblClass->setText(info.ClassName);
    // The clinic starts blank for the patient just picked, so the check on Clinic_id asks for a
    // choice.
    Clinic_id->Clear();
    cancel = false;
}

// The period is ignored, as the card depends only on the patient.
QString TRep418::buildSql(const ReportPeriod &)
{
    return Rep418::Sql(m_patient);
}

void TRep418::setVariables(Report &report, const ReportPeriod &)
{
    // This is a column name and not a text to show: both lookups read it, so the printed names
    // follow the interface language.
    const QString name = message(3);
    report.setTextVariable(
        QStringLiteral("_DoctorName"),
        RemoteDLookup(QStringLiteral("Doctors"), name, CodeCriteria(QStringLiteral("Doctor_id"), Doctor_id->Data()))
            .toString());
    report.setTextVariable(
        QStringLiteral("_ClinicName"),
        RemoteDLookup(QStringLiteral("LClinic"), name, CodeCriteria(QStringLiteral("Item_id"), Clinic_id->Data()))
            .toString());
}

void PrintRep418(TvelTabSheet *page)
{
    OpenReportDialog<TRep418>(page, QStringLiteral("Rep_418"));
}
