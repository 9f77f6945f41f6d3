// The patient lists' grid columns and detail strip.
#include "client/patients/PatientLists.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TveldbText.h"

#include <QGridLayout>

// Builds the widgets the patient lists share: read-only bilingual grids, a strip of data-bound
// details and captioned search boxes. Column descriptions pass from AddPatientColumns through
// AddReadOnlyColumns into the grid, and NewPatientPickerGrid then adds the data source and the
// double-click action. Grid and strip read the DataSource they are given, which must outlive them.
// FormatPatientDates works on the fields of an open dataset, so it does nothing before the open.
void AddReadOnlyColumns(TqalDBGrid &grid, std::initializer_list<ListColumn> columns)
{
    for (const ListColumn &c : columns) {
        GridColumn &column = grid.AddColumn();
        column.FieldName_a = QString::fromLatin1(c.fieldA);
        column.FieldName_e = QString::fromLatin1(c.fieldE);
        // The titles hold Arabic text as UTF-8, so they cannot be read as Latin-1 the way the
        // plain ASCII field names are.
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        column.ReadOnly = true;
        column.SetWidth(c.width);
    }
    // The column members are set directly, so the grid is told once, after the last one, that its
    // columns changed.
    grid.ColumnsChanged();
    grid.SetReadOnly(true);
    // The two options are added to the grid's present ones, which stay set.
    grid.SetOptions(grid.Options() | dgRowSelect | dgAlwaysShowSelection);
}

void AddPatientColumns(TqalDBGrid &grid, BiColumns fileType)
{
    // Numbers read the same in both languages, so File_id and Cust_id name one field twice.
    AddReadOnlyColumns(grid, {
                                 {"Cust_name", "Cust_name_e", "Patient name", "اسم المريض", 260},
                                 {"File_id", "File_id", "File no.", "رقم الملف", 70},
                                 {fileType.arabic, fileType.english, "File type", "نوع الملف", 120},
                                 {"Cust_id", "Cust_id", "Pat. no.", "رقم المريض", 70},
                             });
}

TqalDBGrid *NewPatientPickerGrid(QWidget *form, DataSource &source, BiColumns fileType, std::function<void()> pick)
{
    auto *grid = new TqalDBGrid(form);
    grid->setObjectName(QStringLiteral("G"));
    AddPatientColumns(*grid, fileType);
    grid->SetDataSource(&source);
    // The form is the connection's context, so the handler goes away with it. The source is
    // captured by reference.
    QObject::connect(grid, &QAbstractItemView::doubleClicked, form, [&source, pick = std::move(pick)] {
        // The dataset is looked up at the click, not when the grid is made, so one that was
        // replaced or emptied since is judged as it is now.
        if (source.DataSet() && !source.DataSet()->IsEmpty())
            RunGuarded(pick);
    });
    return grid;
}

QWidget *PatientDetailStrip(QWidget *parent, DataSource &source, BiColumns className, BiColumns nationality,
                            bool cardId)
{
    auto *strip = new TvelPanel(parent);
    strip->setObjectName(QStringLiteral("pnDetails"));
    strip->setShowCaption(false);
    auto *grid = new QGridLayout(strip);
    const struct
    {
        const char *name, *english, *arabic;
        // The Arabic column comes first in this pair, while the captions before it run English
        // first.
        BiColumns field;
    } details[] = {
        {"Reg_date", "Registration :", "تاريخ التسجيل :", {"Reg_date", "Reg_date"}},
        {"Birth_date", "Birth date :", "تاريخ الميلاد :", {"Birth_date", "Birth_date"}},
        {"Class", "Class :", "الفئة :", className},
        {"Nationality", "Nationality :", "الجنسية :", nationality},
        {"Card_id", "Card ID :", "رقم البطاقة :", {cardId ? "Contract_Card_ID" : nullptr, "Contract_Card_ID"}},
    };
    int column = 0;
    for (const auto &d : details) {
        // Skipping before the column advances leaves no gap: without a class, Nationality takes
        // grid columns 4 and 5 instead of 6 and 7.
        if (!d.field.arabic)
            continue;
        grid->addWidget(Captioned<TvelLabel>(strip, QStringLiteral("lb") + QLatin1String(d.name),
                                             QString::fromUtf8(d.english), QString::fromUtf8(d.arabic)),
                        0, column);
        auto *value = new TveldbText(strip);
        value->setObjectName(QStringLiteral("x") + QLatin1String(d.name));
        value->setDataSource(&source);
        value->setDataField_a(QString::fromLatin1(d.field.arabic));
        value->setDataField_e(QString::fromLatin1(d.field.english));
        value->setMinimumWidth(90);
        grid->addWidget(value, 0, column + 1);
        column += 2;
    }
    return strip;
}

void FormatPatientDates(DataSource &source)
{
    ClientDataSet *dataSet = source.DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    if (Field *f = dataSet->FindField(QStringLiteral("Cust_id")))
        f->SetDisplayFormat(QStringLiteral("0"));
    // Switching the source off and on makes its controls read the fields again, so it must follow
    // the format change.
    source.SetEnabled(false);
    source.SetEnabled(true);
}

TvelEdit *PatientSearchBox(QWidget *parent, QGridLayout &grid, const char *name, const char *english,
                           const char *arabic, int row, int column)
{
    grid.addWidget(Captioned<TvelLabel>(parent, QStringLiteral("lb") + QLatin1String(name), QString::fromUtf8(english),
                                        QString::fromUtf8(arabic)),
                   row, column);
    auto *edit = new TvelEdit(parent);
    edit->setObjectName(QStringLiteral("x") + QLatin1String(name));
    // Caption and box take two grid columns, so the next box in the row starts at column + 2.
    grid.addWidget(edit, row, column + 1);
    return edit;
}
