// The contract classes' window as built: the class's part with its data bar
// and "Class Information", the service groups' list with the group's terms,
// and the services' list with an excepted service's terms. What the window
// does is List_Company_Classes.cpp.
#include "List_Company_Classes.h"

#include "client/core/DataBar.h"
#include "client/core/MasterListParts.h"
#include "toolkit/Captioned.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TveldbCheckBox.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace patients;

namespace {

// A box of a figure; its name need not follow its field.
TveldbEdit *moneyEdit(QWidget *parent, DataSource *source, const QString &name, const QString &field)
{
    TveldbEdit *edit = NewBoundEdit(parent, source, field, 1);
    // Every edit in this file is made here, the class number and the two names too. The object
    // name is passed apart because one field name serves several boxes: Max_Day_Bear stands behind
    // xMax_Day_Bear in the class part and behind xGroupMaxBear in the group part.
    edit->setObjectName(name);
    return edit;
}

} // namespace

// Builds the top part, bound throughout to m_classesSource, and returns it for the caller to
// place. Only Patients and Close get a click handler here; the other buttons come ready from the
// data bar and the navigation bar.
QWidget *TListCompanyClasses::setupClassPart()
{
    auto *part = new QWidget(this);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    const DataBar classBar = NewDataBar(part, &m_classesSource, QStringLiteral("btn"));
    // Fills the button members from the bar. This has to come before the loop below that adds them
    // to the layout, since they are null until then; the same holds for btnPatients and the four
    // navigation buttons.
    classBar.handTo(btnSave, btnCancel, btnAdd, btnDelete, &btnClose);
    btnPatients = NewDataButton(part, &m_classesSource, QStringLiteral("btnPatients"), QStringLiteral("Patients"),
                                QStringLiteral("المرضى"));
    btnPatients->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnPatients->setHotKey(QKeyCombination(Qt::Key_Return));
    btnPatients->setHint_e(QStringLiteral("Enter"));
    btnPatients->setHint_a(QStringLiteral("Enter"));
    const NavigationBar moves = NewNavigationBar(part, &m_classesSource, QStringLiteral("btn"));
    btnFirst = moves.first;
    btnPrior = moves.prior;
    btnNext = moves.next;
    btnLast = moves.last;
    for (auto *b : {btnSave, btnCancel, btnFirst, btnPrior, btnNext, btnLast, btnAdd, btnDelete, btnPatients, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
    connect(btnPatients, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { ShowPatients(); }); });
    connect(btnClose, &TvelSpeedButton::Click, this, &QDialog::accept);

    auto *grid = new QGridLayout;
    // Captures grid and part by reference, which holds because it is called only while this
    // function runs. Click handlers outlive the function and so capture by value.
    const auto label = [&](const char *name, const char *english, const char *arabic, int row, int column) {
        AddGridLabel(grid, part, name, english, arabic, row, column);
    };
    label("lbClass_id", "Number", "الرقم", 0, 0);
    xClass_id = moneyEdit(part, &m_classesSource, QStringLiteral("xClass_id"), QStringLiteral("Class_id"));
    // Class_id is the key by which the class's group and service rows are selected, so it is shown
    // but cannot be typed over.
    xClass_id->setReadOnly(true);
    grid->addWidget(xClass_id, 0, 1);
    xMust_pay = NewBoundCheckBox(part, &m_classesSource, QStringLiteral("Must_pay"), QStringLiteral("Patient must pay"),
                                 QStringLiteral("المريض يجب أن يدفع"));
    grid->addWidget(xMust_pay, 0, 2);
    label("lbName_a", "Arabic name", "الاسم العربي", 1, 0);
    xName_a = moneyEdit(part, &m_classesSource, QStringLiteral("xName_a"), QStringLiteral("Name_a"));
    xName_a->setFixedSizeIndex(3);
    grid->addWidget(xName_a, 1, 1, 1, 2);
    label("lbName_e", "English name", "الاسم الانجليزي", 2, 0);
    xName_e = moneyEdit(part, &m_classesSource, QStringLiteral("xName_e"), QStringLiteral("Name_e"));
    xName_e->setFixedSizeIndex(3);
    grid->addWidget(xName_e, 2, 1, 1, 2);

    auto *info = Captioned<TvelGroupBox>(part, QStringLiteral("gbClassInfo"), QStringLiteral("Class Information"),
                                         QStringLiteral("بيانات الفئة"));
    auto *infoGrid = new QGridLayout(info);
    // These boxes are not bound to a field, so a click reaches the data only through
    // ToggleClassBox, which learns from the pointer b which box it was. The signal is clicked,
    // which Qt emits for the user's click but not for setChecked; code can therefore tick a box to
    // show a class without running the handler. With toggled, merely showing a class would run it.
    const auto box = [&](const char *name, const char *english, const char *arabic) {
        auto *b = Captioned<TvelCheckBox>(info, QString::fromLatin1(name), QString::fromUtf8(english),
                                          QString::fromUtf8(arabic));
        ConnectGuarded(b, &QCheckBox::clicked, this, [this, b](bool on) { ToggleClassBox(b, on); });
        return b;
    };
    cbVisit = box("cbVisit", "Visit coverage", "تغطية الزيارة");
    xDay_Coverage = moneyEdit(info, &m_classesSource, QStringLiteral("xDay_Coverage"), QStringLiteral("Day_Coverage"));
    cbYear = box("cbYear", "Yearly coverage", "التغطية السنوية");
    xYear_Coverage =
        moneyEdit(info, &m_classesSource, QStringLiteral("xYear_Coverage"), QStringLiteral("Year_Coverage"));
    cbMaxBear = box("cbMaxBear", "Bear value for visit", "قيمة التحمل للزيارة");
    xMax_Day_Bear = moneyEdit(info, &m_classesSource, QStringLiteral("xMax_Day_Bear"), QStringLiteral("Max_Day_Bear"));
    // Unlike the three boxes above, this one has a field of its own and is bound to it, so it
    // needs no click handler. It qualifies the figure in xMax_Day_Bear and sits on the same row.
    xIsMaxDayBear = NewBoundCheckBox(info, &m_classesSource, QStringLiteral("IsMaxDayBear"),
                                     QStringLiteral("Bear value for visit is Max. bear?"),
                                     QStringLiteral("قيمة التحمل للزيارة هي أقصى تحمل؟"));
    infoGrid->addWidget(cbVisit, 0, 0);
    infoGrid->addWidget(xDay_Coverage, 0, 1);
    infoGrid->addWidget(cbYear, 0, 2);
    infoGrid->addWidget(xYear_Coverage, 0, 3);
    infoGrid->addWidget(cbMaxBear, 1, 0);
    infoGrid->addWidget(xMax_Day_Bear, 1, 1);
    infoGrid->addWidget(xIsMaxDayBear, 1, 2, 1, 2);
    grid->addWidget(info, 0, 3, 3, 1);
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);
    return part;
}

// Builds the list of groups and the terms of the current group. Both use m_groupRowsSource, so the
// edits show the row chosen in the list. Only gbGroup is returned: GGroups is made as a child of
// the window, not of gbGroup, and the caller has to place it through the member.
QWidget *TListCompanyClasses::setupGroupPart()
{
    GGroups = NewNameList(this, QStringLiteral("GGroups"), &m_groupRowsSource, QStringLiteral("GroupName_a"),
                          QStringLiteral("GroupName_e"), QStringLiteral("Group"), QStringLiteral("المجموعة"), 190);

    gbGroup = Captioned<TvelGroupBox>(this, QStringLiteral("gbGroup"), QString(), QString());
    gbGroup->setFixedWidth(330);
    auto *layout = new QGridLayout(gbGroup);
    const auto box = [&](const char *name, const char *english, const char *arabic) {
        auto *b = Captioned<TvelCheckBox>(gbGroup, QString::fromLatin1(name), QString::fromUtf8(english),
                                          QString::fromUtf8(arabic));
        ConnectGuarded(b, &QCheckBox::clicked, this, [this, b](bool on) { ToggleGroupBox(b, on); });
        return b;
    };
    cbDiscount = box("cbDiscount", "Discount(%)", "الخصم(%)");
    xDiscount = moneyEdit(gbGroup, &m_groupRowsSource, QStringLiteral("xDiscount"), QStringLiteral("Discount"));
    layout->addWidget(cbDiscount, 0, 0);
    layout->addWidget(xDiscount, 0, 1);
    auto *bearBox = Captioned<TvelGroupBox>(gbGroup, QStringLiteral("gbBearType"), QStringLiteral("Patient bear Type"),
                                            QStringLiteral("نوع تحمل المريض"));
    auto *bearGrid = new QGridLayout(bearBox);
    // The position in this table is the bear type: the index goes to ChooseBear, and the layout
    // below picks the radios by the constants FullBear, BearPercent, BearAmount and NoBear. Table
    // and constants must keep the same order, or a caption would stand for another type. A click
    // on Bear Amount, entry 2, calls ChooseBear(2).
    const char *radios[4][3] = {{"rbFullBear", "Full Bear", "تحمل كامل"},
                                {"rbBearPercent", "Bear (%)", "نسبة التحمل (%)"},
                                {"rbBearAmount", "Bear Amount", "مبلغ التحمل"},
                                {"rbNoBear", "No Bear", "بدون تحمل"}};
    for (int i = 0; i < 4; ++i) {
        rbBear[i] = Captioned<TvelRadioButton>(bearBox, QString::fromLatin1(radios[i][0]),
                                               QString::fromUtf8(radios[i][1]), QString::fromUtf8(radios[i][2]));
        // The index is captured by value because the loop variable is gone by the time of a click.
        // Qt emits clicked also for a radio that is already chosen, so ChooseBear can be called
        // with the type already set.
        ConnectGuarded(rbBear[i], &QRadioButton::clicked, this, [this, i](bool) { ChooseBear(i); });
    }
    xBear_Percent =
        moneyEdit(bearBox, &m_groupRowsSource, QStringLiteral("xBear_Percent"), QStringLiteral("Bear_Percent"));
    // Made without the box helper, which would make it a child of gbGroup; it belongs inside
    // bearBox, under the percentage. Its clicks still go to ToggleGroupBox, like those of the
    // discount and the coverage.
    cbLimits = Captioned<TvelCheckBox>(bearBox, QStringLiteral("cbLimits"), QStringLiteral("Bear limits"),
                                       QStringLiteral("حدود التحمل"));
    ConnectGuarded(cbLimits, &QCheckBox::clicked, this, [this](bool on) { ToggleGroupBox(cbLimits, on); });
    xGroupMaxBear =
        moneyEdit(bearBox, &m_groupRowsSource, QStringLiteral("xGroupMaxBear"), QStringLiteral("Max_Day_Bear"));
    xBear_Amount =
        moneyEdit(bearBox, &m_groupRowsSource, QStringLiteral("xBear_Amount"), QStringLiteral("Bear_Amount"));
    bearGrid->addWidget(rbBear[FullBear], 0, 0);
    bearGrid->addWidget(rbBear[NoBear], 0, 1);
    bearGrid->addWidget(rbBear[BearPercent], 1, 0);
    bearGrid->addWidget(xBear_Percent, 1, 1);
    bearGrid->addWidget(cbLimits, 2, 0);
    bearGrid->addWidget(xGroupMaxBear, 2, 1);
    bearGrid->addWidget(rbBear[BearAmount], 3, 0);
    bearGrid->addWidget(xBear_Amount, 3, 1);
    layout->addWidget(bearBox, 1, 0, 1, 2);
    cbCoverage = box("cbCoverage", "Coverage", "التغطية");
    xCoverage = moneyEdit(gbGroup, &m_groupRowsSource, QStringLiteral("xCoverage"), QStringLiteral("Coverage"));
    layout->addWidget(cbCoverage, 2, 0);
    layout->addWidget(xCoverage, 2, 1);

    auto *bar = new QHBoxLayout;
    btnGroupSave = NewDataButton(gbGroup, &m_groupRowsSource, QStringLiteral("btnGroupSave"), QStringLiteral("Save"),
                                 QStringLiteral("حفظ"));
    btnGroupSave->setDataAction(TxActionType::atSave);
    btnGroupSave->setHotKey(QKeyCombination(Qt::Key_F12));
    btnCopyToAll = NewDataButton(gbGroup, &m_groupRowsSource, QStringLiteral("btnCopyToAll"),
                                 QStringLiteral("Copy to all Groups"), QStringLiteral("نسخ لكل المجموعات"));
    // Stays enabled during an edit as well, since copying begins by saving that edit.
    btnCopyToAll->setEnabledWhen(TxEnabledWhenType::txAllways);
    btnGroupDelete = NewDataButton(gbGroup, &m_groupRowsSource, QStringLiteral("btnGroupDelete"),
                                   QStringLiteral("Delete"), QStringLiteral("حذف"));
    btnGroupDelete->setDataAction(TxActionType::atDelete);
    // Deleting needs an existing row and no open edit. F12 and Ctrl+Delete are also given to Save
    // and Delete of the service part, so a change of keys concerns both parts.
    btnGroupDelete->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnGroupDelete->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    for (auto *b : {btnGroupSave, btnCopyToAll, btnGroupDelete})
        bar->addWidget(b);
    layout->addLayout(bar, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    connect(btnCopyToAll, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { CopyToAllGroups(); }); });
    return gbGroup;
}

// Builds the service list with the terms of the current service under it, both on
// m_serviceRowsSource. Unlike the group part, the returned widget holds the list as well.
QWidget *TListCompanyClasses::setupServicePart()
{
    auto *part = new QWidget(this);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    GServices = new TqalDBGrid(part);
    GServices->setObjectName(QStringLiteral("GServices"));
    const struct
    {
        const char *fieldA, *fieldE, *english, *arabic;
        int width;
    } columns[] = {{"Proc_id", "Proc_id", "#", "#", 45},
                   {"ServiceName_a", "ServiceName_e", "Service name", "اسم الخدمة", 220},
                   {"Is_Excepted", "Is_Excepted", "Excepted", "مستثناة", 65}};
    for (const auto &c : columns) {
        // A column names one field for each language: the number and the mark use the same field
        // in both, while the name switches between ServiceName_a and ServiceName_e.
        GridColumn &column = GServices->AddColumn();
        column.FieldName_a = QString::fromLatin1(c.fieldA);
        column.FieldName_e = QString::fromLatin1(c.fieldE);
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        // This covers Is_Excepted too: its mark changes through FlipExcepted, not by editing the
        // cell.
        column.ReadOnly = true;
        column.SetWidth(c.width);
    }
    GServices->ColumnsChanged();
    GServices->SetDataSource(&m_serviceRowsSource);
    SetCheckColumns(*GServices, QStringLiteral("Is_Excepted"));
    GServices->OnKeyDown = [this](GridEngine &, int &key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Space)
            return;
        // The key comes by reference; setting it to 0 uses up the Space before FlipExcepted runs.
        // Other keys have already returned unchanged.
        key = 0;
        RunGuarded([this] { FlipExcepted(); });
    };
    layout->addWidget(GServices, 1);

    gbService = Captioned<TvelGroupBox>(part, QStringLiteral("gbService"), QString(), QString());
    auto *grid = new QGridLayout(gbService);
    // Each entry holds the addresses of two members, which are still null here and are filled by
    // the loop. The name gives both object names: SDiscount becomes cbSDiscount and xSDiscount.
    // The field carries no S, because the service rows use the same field names as the group rows.
    const struct
    {
        TvelCheckBox **box;
        TveldbEdit **edit;
        const char *name, *english, *arabic, *field;
    } terms[] = {{&cbSDiscount, &xSDiscount, "SDiscount", "Discount(%)", "الخصم(%)", "Discount"},
                 {&cbSPercent, &xSPercent, "SPercent", "Bear %", "نسبة التحمل %", "Bear_Percent"},
                 {&cbSAmount, &xSAmount, "SAmount", "Bear Amount", "مبلغ التحمل", "Bear_Amount"},
                 {&cbSCoverage, &xSCoverage, "SCoverage", "Coverage", "التغطية", "Coverage"}};
    int row = 0;
    for (const auto &t : terms) {
        TvelCheckBox *b = Captioned<TvelCheckBox>(gbService, QStringLiteral("cb") + QLatin1String(t.name),
                                                  QString::fromUtf8(t.english), QString::fromUtf8(t.arabic));
        ConnectGuarded(b, &QCheckBox::clicked, this, [this, b](bool on) { ToggleServiceBox(b, on); });
        *t.box = b;
        *t.edit = moneyEdit(gbService, &m_serviceRowsSource, QStringLiteral("x") + QLatin1String(t.name),
                            QString::fromLatin1(t.field));
        grid->addWidget(b, row, 0);
        // The row number goes up only after the edit is placed, so a box and its edit share a row.
        // After the four terms it is 4, the row the buttons take below.
        grid->addWidget(*t.edit, row++, 1);
    }
    auto *bar = new QHBoxLayout;
    btnServiceSave = NewDataButton(gbService, &m_serviceRowsSource, QStringLiteral("btnServiceSave"),
                                   QStringLiteral("Save"), QStringLiteral("حفظ"));
    btnServiceSave->setDataAction(TxActionType::atSave);
    btnServiceSave->setHotKey(QKeyCombination(Qt::Key_F12));
    btnServiceDelete = NewDataButton(gbService, &m_serviceRowsSource, QStringLiteral("btnServiceDelete"),
                                     QStringLiteral("Delete"), QStringLiteral("حذف"));
    btnServiceDelete->setDataAction(TxActionType::atDelete);
    btnServiceDelete->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnServiceDelete->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    bar->addWidget(btnServiceSave);
    bar->addWidget(btnServiceDelete);
    bar->addStretch();
    grid->addLayout(bar, row, 0, 1, 2);
    // Added without a stretch factor, while the list above has 1, so extra height goes to the
    // list.
    layout->addWidget(gbService);
    return part;
}
