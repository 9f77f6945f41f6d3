// The X-ray report form.
#include "client/diagnostics/X_Rays.h"

#include "client/diagnostics/DbMemo.h"
#include "client/diagnostics/Rep_433.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelLabel.h"

#include <QVBoxLayout>

using diagnostics::DiagnosticKind;

// Fits the shared radiology form out for X-rays: the constructor puts a heading and a memo bound
// to the Report field into the base form's content area, and the overrides supply the report text
// and the printout. ShowXRays hands the shared opener a factory that builds the form.
TvelRaysForm::TvelRaysForm(int number, Currency patient, QWidget *parent)
    : TRadiologyForm(DiagnosticKind::XRay, number, patient, QStringLiteral("velRaysForm"), QStringLiteral("X-rays"),
                     QStringLiteral("الاشعة السينية"), parent)
{
    auto *heading = Captioned<TvelLabel>(this, QStringLiteral("lbHeading"), QStringLiteral("X-RAY REPORT"),
                                         QStringLiteral("تقرير الأشعة السينية"));
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    heading->setFont(font);
    content()->addWidget(heading);
    xReport = boundMemo(QStringLiteral("xReport"), QStringLiteral("Report"), 0);
    // The stretch of 1 gives the memo the spare height; the heading has none.
    content()->addWidget(xReport, 1);
}

void TvelRaysForm::fillTexts(diagnostics::RadiologyReport &report)
{
    report.report = db().FieldByName(QStringLiteral("Report")).AsString();
}

void TvelRaysForm::print(int number)
{
    PrintRep433(number);
}

void ShowXRays(int record, Currency patient)
{
    // The form is built with the patient the opener passes in as p, not with the argument given
    // here, because a patient of 0 is replaced by the one asked for.
    ShowRadiologyForm(DiagnosticKind::XRay, patient,
                      [record](Currency p) -> TRadiologyForm * { return new TvelRaysForm(record, p); });
}
