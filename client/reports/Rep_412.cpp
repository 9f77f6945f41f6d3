// Report 412, the vouchers of normal patients, and the inputs it shares
// with report 430.
#include "client/reports/Rep_412.h"
#include "client/patients/PatientConditions.h"
#include "client/reports/ReportDialogRules.h"

#include "platform/base/SilentAbort.h"
#include "toolkit/Captioned.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/VelLanguage.h"

#include <QGridLayout>

// Builds the dialogs that list vouchers, in two layers. TReceiptsDialog adds the inputs common to
// such reports and gathers them in receiptsInputs; TRep412 adds its class list and sets the class
// code on those inputs before making the query. The query text is built inside guardedSql, so that
// a file number list that cannot be read brings the user back to its edit.
TReceiptsDialog::TReceiptsDialog(ReportDialogSetup setup, const std::vector<VoucherTypeBox> &types, QWidget *parent)
    : TBillReportDialog(std::move(setup), parent)
{
    addDateRange();
    auto *boxes = new QWidget(this);
    boxes->setObjectName(QStringLiteral("VoucherTypes"));
    auto *grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const VoucherTypeBox &t : types) {
        auto *box = Captioned<TvelCheckBox>(boxes, QStringLiteral("cbType%1").arg(t.type), t.captionE, t.captionA);
        box->setChecked(true);
        // Taken before the box is stored, so it counts from 0 and fills rows of three: the fifth
        // box has index 4 and goes to row 1, column 1.
        const int index = int(cbVoucherTypes.size());
        grid->addWidget(box, index / 3, index % 3);
        // The box and its type are stored together, as receiptsInputs pairs the two lists by
        // index.
        cbVoucherTypes.push_back(box);
        m_voucherTypes.push_back(t.type);
    }
    addRow(Captioned<TvelLabel>(this, QStringLiteral("Vouchers"), QStringLiteral("السندات")), boxes);
    PatientName = addPatientBox(QStringLiteral("Patient"), QStringLiteral("المريض"));
    Cust_id = new TvelEdit(this);
    Cust_id->setObjectName(QStringLiteral("Cust_id"));
    Cust_id->setReadOnly(true);
    addRow(Captioned<TvelLabel>(this, QStringLiteral("Patient no."), QStringLiteral("رقم المريض")), Cust_id);
    // The number edit is read-only and follows the patient box; a zero patient empties it, so the
    // number of an earlier patient does not linger.
    connect(PatientName, &TReportPatientBox::patientChanged, Cust_id, [this](Currency patient) {
        Cust_id->setText(patient.isZero() ? QString() : QString::number(patient.units()));
    });
    File_type = addLookup(QStringLiteral("File_type"), QStringLiteral("File type"), QStringLiteral("نوع الملف"),
                          PatientConditions::FilterFileTypesSql(), QStringLiteral("Item_id"), QStringLiteral("Name_e"),
                          QStringLiteral("Name_a"));
    FileNumbers = new TvelEdit(this);
    FileNumbers->setObjectName(QStringLiteral("FileNumbers"));
    addRow(Captioned<TvelLabel>(this, QStringLiteral("File numbers"), QStringLiteral("أرقام الملفات")), FileNumbers);
    checkDateNotEmpty(1);
}

// Kept out of the constructor because a derived report adds its own lists after the base is built,
// and this box has to come below them. Until it is called, cbShowDeleted is null.
void TReceiptsDialog::addShowDeletedLast()
{
    cbShowDeleted = addShowDeleted(QStringLiteral("_ShowDeleted"));
}

// The patient and the file numbers are emptied at each opening, after the base has done its own
// preparation.
void TReceiptsDialog::beforeOpen(bool &cancel)
{
    TBillReportDialog::beforeOpen(cancel);
    PatientName->setPatient(Currency(), QString());
    FileNumbers->clear();
}

ReceiptsInputs TReceiptsDialog::receiptsInputs(const ReportPeriod &period) const
{
    ReceiptsInputs inputs;
    inputs.period = period;
    for (size_t i = 0; i < cbVoucherTypes.size(); ++i) {
        // Unticked types are left out, so with no box ticked the list is empty.
        if (cbVoucherTypes[i]->Checked())
            inputs.voucherTypes << m_voucherTypes[i];
    }
    // Number and text are both passed on, since a name can be typed without a patient being
    // picked; the number is then zero.
    inputs.patient = PatientName->patient();
    inputs.patientName = PatientName->text();
    inputs.rightToLeft = Vel::AppRightToLeft();
    inputs.fileType = File_type->Data();
    inputs.fileNumbers = FileNumbers->text();
    return inputs;
}

QString TReceiptsDialog::guardedSql(const std::function<QString()> &sql)
{
    try {
        return sql();
    } catch (const SilentAbort &) {
        FileNumbers->setFocus();
        // Thrown again because there is no query text to return; swallowing it would let the
        // report go on without one.
        throw;
    }
}

// ---------------------------------------------------------------------------

namespace {

ReportDialogSetup setup412()
{
    ReportDialogSetup s;
    s.number = QStringLiteral("412");
    s.captionA = QStringLiteral("الحركات المالية للمرضى العاديين");
    s.size = QSize(480, 380);
    s.messages = TxBiStrings{ReportMessages::DateRange(1)};
    return s;
}

} // namespace

// The first value of each entry is the voucher type that reaches the query, the same numbers the
// single voucher prints use (1 outlay, 2 adjustment, 3 deposit, 4 draw). The position in the list
// decides just where the box stands.
TRep412::TRep412(QWidget *parent)
    : TReceiptsDialog(setup412(),
                      {{0, QStringLiteral("Collecting slip"), QStringLiteral("سند قبض")},
                       {1, QStringLiteral("Outlay slip"), QStringLiteral("سند صرف")},
                       {2, QStringLiteral("Adjustment"), QStringLiteral("تسوية")},
                       {3, QStringLiteral("Cash deposit"), QStringLiteral("إيداع نقدي")},
                       {4, QStringLiteral("Cash draw"), QStringLiteral("سحب نقدي")}},
                      parent)
{
    Class_id = addLookup(QStringLiteral("Class_id"), QStringLiteral("Class"), QStringLiteral("الفئة"),
                         ReportDialogRules::NormalClassesSql(), QStringLiteral("Class_id"), QStringLiteral("Name_e"),
                         QStringLiteral("Name_a"));
    addShowDeletedLast();
    focusOnOkPress(Class_id);
}

QString TRep412::buildSql(const ReportPeriod &period)
{
    // The inputs are gathered inside the guarded call, which runs at once, so capturing `period`
    // by reference holds. The class code is set here because receiptsInputs does not fill it.
    return guardedSql([&] {
        ReceiptsInputs inputs = receiptsInputs(period);
        inputs.classCode = Class_id->Data();
        return Rep412::Sql(inputs);
    });
}

void PrintRep412(TvelTabSheet *page)
{
    OpenReportDialog<TRep412>(page, QStringLiteral("Rep_412"));
}
