// The diagnostics day lists' grid, openers and void.
#include "client/diagnostics/DiagnosticsDayList.h"

#include "client/billing/DayListMenus.h"
#include "client/billing/Front_DeskRules.h"
#include "client/core/CommonClient.h"
#include "client/core/SettingsCalendar.h"
#include "client/diagnostics/AnalysisFrontDeskRules.h"
#include "client/diagnostics/DiagnosticsCalls.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/StringField.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

using diagnostics::DiagnosticKind;

namespace {

// Serves day lists whose rows can be of different diagnostic kinds. SetUpDiagnosticsGrid prepares
// the dataset and grid once; from then on the dataset computes the time and type texts of its rows
// and the grid greys the voided ones. Opening and voiding act on the dataset's current row and
// read its T_type, from which the form, the right and the server call follow. The grid's colour
// callback keeps a pointer to the dataset, so the dataset must live as long as the grid can paint.
QString text(const char *english, const char *arabic)
{
    return Vel::AppRightToLeft() ? QString::fromUtf8(arabic) : QString::fromUtf8(english);
}

} // namespace

void SetUpDiagnosticsGrid(TqalDBGrid *grid, ClientDataSet &set, DataSource *source, bool withPatient)
{
    // The query does not supply these two fields, so they are added before the dataset opens.
    // T_Time, T_type, Trans_ID, Cust_ID and Deleted, which the code here reads, must come from the
    // data itself.
    set.Add<StringField>(QStringLiteral("TimeStr"), 12).SetFieldKind(FieldKind::Calculated);
    set.Add<StringField>(QStringLiteral("Trans_Type"), 30).SetFieldKind(FieldKind::Calculated);
    set.OnCalcFields = [](ClientDataSet &ds) {
        ds.FieldByName(QStringLiteral("TimeStr"))
            .SetAsString(IntTimeToText(ds.FieldByName(QStringLiteral("T_Time")).AsInteger(), SettingsCalendar()));
        ds.FieldByName(QStringLiteral("Trans_Type"))
            .SetAsString(
                DiagnosticsKindLabel(ds.FieldByName(QStringLiteral("T_type")).AsInteger(), Vel::AppRightToLeft()));
    };
    grid->SetReadOnly(true);
    // The new flags are combined with the grid's present options, so those already set stay on.
    grid->SetOptions(grid->Options() | dgRowSelect | dgAlwaysShowSelection);
    // A column that reads the same in both languages names one field twice; the others pair an
    // Arabic field with an English one.
    const struct
    {
        const char *fieldA, *fieldE, *english, *arabic;
        int width;
        bool patient;
    } columns[] = {
        {"TimeStr", "TimeStr", "Time", "الوقت", 70, false},
        {"Trans_ID", "Trans_ID", "Serial", "الرقم", 60, false},
        {"Cust_name", "Cust_name_e", "Patient name", "اسم المريض", 180, true},
        {"File_id", "File_id", "File no.", "رقم الملف", 65, false},
        {"FileTypeA", "FileTypeE", "File type", "نوع الملف", 80, false},
        {"RefDoctorNameA", "RefDoctorNameE", "Ref. Doctor ", "الطبيب المحول", 140, false},
        {"Trans_Type", "Trans_Type", "Type", "النوع", 110, false},
    };
    for (const auto &c : columns) {
        // Without the patient column six of the seven are added, for a list whose rows need no
        // name.
        if (c.patient && !withPatient)
            continue;
        GridColumn &column = grid->AddColumn();
        column.FieldName_a = QString::fromLatin1(c.fieldA);
        column.FieldName_e = QString::fromLatin1(c.fieldE);
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        column.ReadOnly = true;
        column.SetWidth(c.width);
        if (column.FieldName_e == QLatin1String("TimeStr"))
            column.Align_a = column.Align_e = column.Alignment = TextAlignment::Center;
    }
    grid->ColumnsChanged();
    grid->SetDataSource(source);
    ClientDataSet *data = &set;
    grid->_OnCellColor = [data](GridEngine &, int, QColor &font, QColor &cell) {
        // The emptiness test comes first because an empty set has no record to read. The dataset's
        // current record decides the colour, not the callback's unnamed number.
        if (data->IsEmpty() || !data->FieldByName(QStringLiteral("Deleted")).AsBoolean())
            return;
        font = GridEngine::colorOf(VoidedRowFont);
        // Packs the colour with red in the lowest byte, the Windows order: red 0x12, green 0x34,
        // blue 0x56 become 0x563412. Keeping the usual red-first order would swap red and blue.
        const uint32_t windows = uint32_t(cell.red()) | uint32_t(cell.green()) << 8 | uint32_t(cell.blue()) << 16;
        cell = GridEngine::colorOf(VoidedRowCell(windows));
    };
}

void OpenDiagnosticsRecord(ClientDataSet &set)
{
    if (set.IsEmpty())
        return;
    OpenDiagnosticsRecordOf(set.FieldByName(QStringLiteral("T_type")).AsInteger(),
                            set.FieldByName(QStringLiteral("Trans_ID")).AsInteger(),
                            set.FieldByName(QStringLiteral("Cust_ID")).AsCurrency().units());
}

void NewDiagnosticsRecord(DiagnosticKind kind, qint64 patient)
{
    // VoidDiagnosticsRecord uses the same mapping, so a kind's form and its delete right come from
    // one place.
    const DiagnosticsOpen open = DiagnosticsOpenOf(int(kind));
    RunDayListOpen(open.screenKey, open.command, DiagnosticsOpenArgument(0, patient));
}

bool VoidDiagnosticsRecord(ClientDataSet &set, QWidget *parent)
{
    if (set.IsEmpty())
        return true;
    const QString already = text("This record is already deleted.", "هذا السجل محذوف مسبقاً.");
    if (set.FieldByName(QStringLiteral("Deleted")).AsBoolean()) {
        ShowError(already, parent);
        return false;
    }
    const int kind = set.FieldByName(QStringLiteral("T_type")).AsInteger();
    const DiagnosticsOpen open = DiagnosticsOpenOf(kind);
    // A kind without a screen key has no right to check and is left alone. This test precedes the
    // question, so a user without the right is not asked to confirm.
    if (open.screenKey.isEmpty() || !HasPermission(open.screenKey, u"Delete"))
        return true;
    if (!Sure(text("This record will be deleted", "سيتم حذف هذا السجل"), false))
        return false;
    const int id = set.FieldByName(QStringLiteral("Trans_ID")).AsInteger();
    bool voided = false;
    // A refusal and an exception both leave voided false, so they end in the same message below.
    try {
        voided = DiagnosticsCalls::VoidRecord(diagnostics::DiagnosticKind(kind), id).ok();
    } catch (const std::exception &) {
    }
    if (!voided) {
        ShowError(text("The record could not be deleted.", "لم يمكن حذف السجل."), parent);
        // True even after a failure, so the caller refreshes and the row shows its present state,
        // for instance when someone else has voided it meanwhile.
        return true;
    }
    return true;
}
