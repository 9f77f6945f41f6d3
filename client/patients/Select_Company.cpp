// The contract picker.
#include "client/patients/Select_Company.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/patients/PatientConditions.h"
#include "client/patients/PatientLists.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The DataSource is built on the dataset, so m_db has to stay declared before m_source in the
// class. Nothing is loaded here.
TFormSelectCompany::TFormSelectCompany(QWidget *parent)
    : QDialog(parent), m_db(std::make_unique<ClientDataSet>()), m_source(std::make_unique<DataSource>(m_db.get()))
{
    setObjectName(QStringLiteral("FormSelectCompany"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Created before the layout because the caption panel below reads both captions from it.
    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("Select Company"));
    Fx->setCaption_a(QStringLiteral("اختيار شركة"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(
        Captioned<TvelLabel>(this, QStringLiteral("lbName"), QStringLiteral("Name :"), QStringLiteral("الاسم :")));
    xName = new TvelEdit(this);
    xName->setObjectName(QStringLiteral("xName"));
    nameRow->addWidget(xName, 1);
    layout->addLayout(nameRow);
    G = new TqalDBGrid(this);
    G->setObjectName(QStringLiteral("G"));
    // The entry gives the field shown in Arabic, the field shown in English, the English and
    // Arabic titles, and the width.
    AddReadOnlyColumns(*G, {{"Contract_Name_a", "Contract_Name_e", "Name", "الاسم", 330}});
    G->SetDataSource(m_source.get());
    layout->addWidget(G, 1);
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    btnOk->setEnabled(false);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));

    // Each change of the text, made by typing or by code, sends a new query to the server.
    connect(xName, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(btnOk, &TvelBitBtn::Click, this, [this] { Ok(); });
    connect(btnCancel, &TvelBitBtn::Click, this, [this] {
        m_result = 0;
        reject();
    });
    // A double-click does not pass through the button, so its enabled state is checked here by
    // hand.
    connect(G, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnOk->isEnabled())
            RunGuarded([this] { Ok(); });
    });
    Fx->Loaded();
    move(150, 80);
    setFixedSize(400, 360);
}

TFormSelectCompany::~TFormSelectCompany()
{
    // The grid is a child widget, which the base class destroys after this class's members.
    // Without this line it would outlive the source and dataset it points to.
    G->SetDataSource(nullptr);
}

void TFormSelectCompany::Reload()
{
    ClientDataSet *set = m_db.get();
    OpenRemoteDataSet(set, QStringLiteral("Select_Company"),
                      PatientConditions::ContractPickerSql(xName->text(), Vel::AppRightToLeft()));
    // Active is tested first, so IsEmpty is not asked of a set that failed to open. A failed load
    // therefore disables Ok as well.
    btnOk->setEnabled(m_db->Active() && !m_db->IsEmpty());
}

void TFormSelectCompany::Ok()
{
    // Ok is public and can be called without the button, so it repeats the check for rows before
    // it reads a field.
    if (!m_db->Active() || m_db->IsEmpty())
        return;
    m_result = m_db->FieldByName(QStringLiteral("Contract_id")).AsInteger();
    accept();
}

int SelectCompanyContract()
{
    TFormSelectCompany picker(QApplication::activeWindow());
    picker.exec();
    // The code returned by exec is not needed: the result starts at 0 and Ok alone sets a
    // contract, so closing the picker in another way gives 0.
    return picker.Result();
}
