// The companies screen as built: the company's part (number, names, active)
// with its data bar, and the contracts' part with theirs, the contract's boxes
// and the contract operations' buttons. What the screen does is
// List_Company.cpp.
#include "List_Company.h"

#include "client/core/DataBar.h"
#include "client/core/DateEdit.h"
#include "client/core/MasterListParts.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbCheckBox.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbEditButton.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Makes a text-only button with no data source and no enabled-when rule, unlike those from
// NewDataButton, so code that uses it must not expect it to follow the state of a dataset. The
// width of 56 is only a floor: the extend and copy buttons are raised to 110 later, while the
// special cost button keeps 56.
TvelSpeedButton *TListCompany::plainButton(QWidget *parent, const QString &name, const QString &english,
                                           const QString &arabic)
{
    auto *button = Captioned<TvelSpeedButton>(parent, name, english, arabic);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(56);
    return button;
}

// Makes a date box bound to one field of the contracts' source, whose button hands that same field
// name to pickDate. One method therefore serves the start, end and contract dates.
TveldbEditButton *TListCompany::dateEdit(QWidget *parent, const QString &field)
{
    TveldbEditButton *edit = NewDateEdit(parent, &m_contractsSource, field);
    // The field name is copied into the lambda because the click comes long after this method has
    // returned, when the caller's temporary string is gone.
    connect(edit, &TveldbEditButton::OnButtonClick, this, [this, field] { RunGuarded([&] { pickDate(field); }); });
    return edit;
}

// Builds the upper part and fills in the members for its buttons and boxes, which are null or
// unset until it has run. The part is returned without being placed, so the caller has to put it
// in a layout.
QWidget *TListCompany::setupCompanyPart()
{
    auto *part = new QWidget(this);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    const DataBar companyBar = NewDataBar(part, &m_companiesSource, QStringLiteral("btn"));
    // The close button goes in by address as an optional last argument; the contracts' bar leaves
    // it out, so the screen has one close button.
    companyBar.handTo(btnSave, btnCancel, btnAdd, btnDelete, &btnClose);
    btnFind = NewDataButton(part, &m_companiesSource, QStringLiteral("btnFind"), QStringLiteral("Find"),
                            QStringLiteral("بحث"));
    // Asks for browsing alone, without the not-empty condition that the classes and stop buttons
    // carry.
    btnFind->setEnabledWhen(TxEnabledWhenType::txBrowsing);
    btnFind->setHotKey(QKeyCombination(Qt::Key_F3));
    // Find is hidden and also left out of the list added to the bar below, so showing it would
    // need a place in the layout too.
    btnFind->hide();
    // The work goes through RunGuarded, as with the other buttons, since Qt does not support
    // exceptions passing out of a slot into its event loop.
    connect(btnFind, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { Find(); }); });
    // Inert, as the screen has always had it.
    btnRefresh = NewDataButton(part, &m_companiesSource, QStringLiteral("btnRefresh"), QStringLiteral("Refresh"),
                               QStringLiteral("تحديث"));
    btnRefresh->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F5));
    btnRefresh->hide();
    // The order of this list is the order on the bar. The stretch after it takes the spare width
    // and keeps the buttons together at the leading edge.
    for (auto *b : {btnSave, btnCancel, btnAdd, btnDelete, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    auto *grid = new QGridLayout;
    // Puts a caption in the given cell of the grid. It captures by reference, which holds only
    // because it is used inside this method and never stored.
    const auto label = [&](const char *name, const char *english, const char *arabic, int row, int column) {
        AddGridLabel(grid, part, name, english, arabic, row, column);
    };
    label("lbCompany_id", "Number", "الرقم", 0, 0);
    xCompany_id = NewBoundEdit(part, &m_companiesSource, QStringLiteral("Company_id"), 1);
    // The number is the company's key, so it is shown but cannot be typed over.
    xCompany_id->setReadOnly(true);
    grid->addWidget(xCompany_id, 0, 1);
    xIs_active = NewBoundCheckBox(part, &m_companiesSource, QStringLiteral("Is_active"), QStringLiteral("Active"),
                                  QStringLiteral("نشط"));
    grid->addWidget(xIs_active, 0, 2);
    label("lbName_a", "Arabic name", "الاسم العربي", 1, 0);
    xName_a = NewBoundEdit(part, &m_companiesSource, QStringLiteral("Name_a"), 4);
    grid->addWidget(xName_a, 1, 1, 1, 3);
    label("lbName_e", "English name", "الاسم الانجليزي", 2, 0);
    xName_e = NewBoundEdit(part, &m_companiesSource, QStringLiteral("Name_e"), 4);
    grid->addWidget(xName_e, 2, 1, 1, 3);
    // Column 3 alone takes the spare width. The name boxes span columns 1 to 3 and grow with the
    // window, while the number and the check box in columns 1 and 2 keep their size.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    return part;
}

// Builds the lower part inside a group box and returns it for the caller to place. It has to run
// after setupCompanyPart, or the rule on shared keys below no longer holds.
QWidget *TListCompany::setupContractPart()
{
    gbContracts = Captioned<TvelGroupBox>(this, QStringLiteral("gbContracts"), QStringLiteral("Company contracts"),
                                          QStringLiteral("عقود الشركة"));
    auto *layout = new QVBoxLayout(gbContracts);
    auto *bar = new QHBoxLayout;
    // Made after the company's buttons, so that a key both bars have goes to
    // the contract's button while it is enabled.
    const DataBar contractBar = NewDataBar(gbContracts, &m_contractsSource, QStringLiteral("btnContract"), false);
    contractBar.handTo(btnContractSave, btnContractCancel, btnContractAdd, btnContractDelete);
    // These four buttons move through the contracts, not the companies, although their names lack
    // the word Contract that the other buttons of this bar have.
    const NavigationBar moves = NewNavigationBar(gbContracts, &m_contractsSource, QStringLiteral("btn"));
    btnFirst = moves.first;
    btnPrior = moves.prior;
    btnNext = moves.next;
    btnLast = moves.last;
    for (auto *b :
         {btnContractSave, btnContractCancel, btnFirst, btnPrior, btnNext, btnLast, btnContractAdd, btnContractDelete})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    auto *grid = new QGridLayout;
    const auto label = [&](const char *name, const char *english, const char *arabic, int row, int column) {
        AddGridLabel(grid, gbContracts, name, english, arabic, row, column);
    };
    label("lbIC_id", "Insurance company", "شركة التأمين", 0, 0);
    // Made by hand, so its name, source and field are each set here. The choices it offers are not
    // filled in by this method.
    xIC_id = new TveldbFixedDropList(gbContracts);
    xIC_id->setObjectName(QStringLiteral("xIC_id"));
    xIC_id->setDataSource(&m_contractsSource);
    xIC_id->setDataField(QStringLiteral("IC_id"));
    xIC_id->setFixedSizeIndex(2);
    grid->addWidget(xIC_id, 0, 1);
    label("lbPolicy_id", "Policy number", "رقم البوليصة", 0, 2);
    xPolicy_id = NewBoundEdit(gbContracts, &m_contractsSource, QStringLiteral("Policy_id"));
    // The box takes at most 20 characters of a policy number.
    xPolicy_id->setMaxLength(20);
    grid->addWidget(xPolicy_id, 0, 3);
    label("lbDate_Start", "Start date", "تاريخ البداية", 1, 0);
    xDate_Start = dateEdit(gbContracts, QStringLiteral("Date_Start"));
    grid->addWidget(xDate_Start, 1, 1);
    label("lbDate_End", "End date", "تاريخ النهاية", 1, 2);
    xDate_End = dateEdit(gbContracts, QStringLiteral("Date_End"));
    grid->addWidget(xDate_End, 1, 3);
    label("lbDate_Contract", "Contract date", "تاريخ التعاقد", 2, 0);
    xDate_Contract = dateEdit(gbContracts, QStringLiteral("Date_Contract"));
    grid->addWidget(xDate_Contract, 2, 1);
    label("lbDate_Stop", "Stop date", "تاريخ الإيقاف", 2, 2);
    // A plain bound box: unlike the three dates above, it has no button that leads to pickDate.
    xDate_Stop = NewBoundEdit(gbContracts, &m_contractsSource, QStringLiteral("Date_Stop"), 2);
    grid->addWidget(xDate_Stop, 2, 3);
    label("lbResponsible_Name_e", "Responsible (English)", "المسؤول (انجليزي)", 3, 0);
    xResponsible_Name_e = NewBoundEdit(gbContracts, &m_contractsSource, QStringLiteral("Responsible_Name_e"));
    grid->addWidget(xResponsible_Name_e, 3, 1, 1, 3);
    label("lbResponsible_Name_a", "Responsible (Arabic)", "المسؤول (عربي)", 4, 0);
    xResponsible_Name_a = NewBoundEdit(gbContracts, &m_contractsSource, QStringLiteral("Responsible_Name_a"));
    grid->addWidget(xResponsible_Name_a, 4, 1, 1, 3);
    label("lbNotes", "Remarks", "ملاحظات", 5, 0);
    xNotes = NewBoundEdit(gbContracts, &m_contractsSource, QStringLiteral("Notes"));
    // The list copies the pointers, so all three boxes must have been made before this loop;
    // moving it up would hand it a box that does not exist yet.
    for (TveldbEdit *wide : {xResponsible_Name_e, xResponsible_Name_a, xNotes})
        wide->setFixedSizeIndex(4);
    grid->addWidget(xNotes, 5, 1, 1, 3);
    label("lbContract_id", "Contract number", "رقم العقد", 6, 0);
    xContract_id = NewBoundEdit(gbContracts, &m_contractsSource, QStringLiteral("Contract_id"));
    xContract_id->setReadOnly(true);
    xContract_id->setFixedSizeIndex(1);
    grid->addWidget(xContract_id, 6, 1);
    // A fixed caption, not bound to any field. Nothing here ties it to the current contract, so
    // whether it shows has to be decided by the code that follows the contracts.
    lbActive =
        Captioned<TvelLabel>(gbContracts, QStringLiteral("lbActive"), QStringLiteral("Active"), QStringLiteral("ساري"));
    lbActive->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    grid->addWidget(lbActive, 6, 2);
    xHasSpecialCost = NewBoundCheckBox(gbContracts, &m_contractsSource, QStringLiteral("HasSpecialCost"),
                                       QStringLiteral("Services Cost"), QStringLiteral("أسعار الخدمات"));
    grid->addWidget(xHasSpecialCost, 7, 1);
    btnSpecialCost = plainButton(gbContracts, QStringLiteral("btnSpecialCost"), QStringLiteral("Special Cost"),
                                 QStringLiteral("أسعار خاصة"));
    grid->addWidget(btnSpecialCost, 7, 2);
    // As in the company's grid, column 3 takes the spare width, which here widens the policy
    // number, the end and stop dates and the boxes that span to it.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    auto *actions = new QHBoxLayout;
    btnClasses = NewDataButton(gbContracts, &m_contractsSource, QStringLiteral("btnClasses"), QStringLiteral("Classes"),
                               QStringLiteral("الفئات"));
    // Classes and stop act on the current contract, so they ask for a contracts' set that is being
    // browsed and has at least one row.
    btnClasses->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    btnClasses->setHotKey(QKeyCombination(Qt::Key_F9));
    btnStopContract = NewDataButton(gbContracts, &m_contractsSource, QStringLiteral("btnStopContract"),
                                    QStringLiteral("Stop contract"), QStringLiteral("إيقاف العقد"));
    btnStopContract->setEnabledWhen(TxEnabledWhenType::txBrowsingNotEmpty);
    // Ctrl+S stops the contract on this screen and does not save. Keep that in mind before giving
    // the key to a save button.
    btnStopContract->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_S));
    btnExtendContract = plainButton(gbContracts, QStringLiteral("btnExtendContract"), QStringLiteral("Extend Contract"),
                                    QStringLiteral("تمديد العقد"));
    btnExtendContract->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_E));
    btnCopyContract = plainButton(gbContracts, QStringLiteral("btnCopyContract"), QStringLiteral("Copy Contract"),
                                  QStringLiteral("نسخ العقد"));
    btnCopyContract->setHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_C));
    // The element type is spelled out so that the list can hold the base button class along with
    // classes derived from it; a bare braced list needs one type throughout.
    for (TvelSpeedButton *b :
         std::initializer_list<TvelSpeedButton *>{btnClasses, btnStopContract, btnExtendContract, btnCopyContract}) {
        // Replaces the minimum of 56 that plainButton gave two of these, so that the four are at
        // least equally wide.
        b->setMinimumWidth(110);
        actions->addWidget(b);
    }
    actions->addStretch();
    layout->addLayout(actions);
    // Spare height goes below the buttons, which keeps the boxes packed at the top.
    layout->addStretch();

    // Connected last, when all five buttons exist. With this as the context object, the
    // connections end with the screen and no click can reach a deleted one.
    connect(btnSpecialCost, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { OpenSpecialCost(); }); });
    connect(btnClasses, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { OpenClasses(); }); });
    connect(btnStopContract, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { StopContract(); }); });
    connect(btnExtendContract, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { ExtendContract(); }); });
    connect(btnCopyContract, &TvelSpeedButton::Click, this, [this] { RunGuarded([this] { CopyContract(); }); });
    return gbContracts;
}
