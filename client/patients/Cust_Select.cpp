// The patient picker.
#include "client/patients/Cust_Select.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/core/DataBar.h"
#include "client/patients/Cust_New.h"
#include "client/patients/PatientLists.h"
#include "client/patients/PatientSearch.h"
#include "client/services/ListFills.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/Guard.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Both the first list and the searches are opened under this one provider name; what differs is
// the SQL.
const QString provider = QStringLiteral("Cust_Select");

} // namespace

// m_source is built from m_db.get(), which works because the header declares m_db before m_source
// and members are initialised in that order.
TCustSelectForm::TCustSelectForm(QWidget *parent)
    : QDialog(parent), m_db(std::make_unique<ClientDataSet>()), m_source(std::make_unique<DataSource>(m_db.get()))
{
    setObjectName(QStringLiteral("CustSelectForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setCaption_e(QStringLiteral("  Select patient"));
    Fx->setCaption_a(QStringLiteral("  اختيار مريض"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    auto *search = new QGridLayout;
    buildSearch(search);
    layout->addLayout(search);
    buildToolbar(layout);
    // The grid must be made before the next line puts G into the layout.
    buildGrid();
    layout->addWidget(G, 1);
    layout->addWidget(PatientDetailStrip(this, *m_source, {"ClassName_a", "ClassName_e"}, {"NatName_a", "NatName_e"}));
    Fx->Loaded();
    resize(680, 520);
}

TCustSelectForm::~TCustSelectForm()
{
    // G is a child widget, destroyed by the QWidget base after this class's members. Detaching it
    // here keeps it from holding a pointer to the destroyed m_source.
    G->SetDataSource(nullptr);
}

void TCustSelectForm::buildSearch(QGridLayout *grid)
{
    xName = PatientSearchBox(this, *grid, "Name", "Patient name :", "اسم المريض :", 0, 0);
    xFamily = PatientSearchBox(this, *grid, "Family", "Family :", "العائلة :", 0, 2);
    xPhone = PatientSearchBox(this, *grid, "Phone", "Phone number :", "رقم الهاتف :", 1, 0);
    xFileNo = PatientSearchBox(this, *grid, "FileNo", "File number :", "رقم الملف :", 1, 2);
    xFileNo->setDataEntry(TxDataEntry::DeInteger);
    grid->addWidget(
        Captioned<TvelLabel>(this, QStringLiteral("lbClass"), QStringLiteral("Class :"), QStringLiteral("الفئة :")), 2,
        0);
    cbClass = new TqalLookupCombo(this);
    cbClass->setObjectName(QStringLiteral("cbClass"));
    grid->addWidget(cbClass, 2, 1);
}

void TCustSelectForm::buildToolbar(QBoxLayout *layout)
{
    btnFind = NewBarButton(this, "btnFind", "Find", "بحث", QKeyCombination(Qt::Key_F3));
    btnClear = NewBarButton(this, "btnClear", "Clear", "مسح", QKeyCombination(Qt::ControlModifier, Qt::Key_R));
    btnNew = NewBarButton(this, "btnNew", "New", "جديد", QKeyCombination(Qt::Key_F4));
    btnSelect = NewBarButton(this, "btnSelect", "Select", "اختيار", QKeyCombination(Qt::Key_Return));
    btnClose = NewBarButton(this, "btnClose", "Close", "اغلاق", QKeyCombination(Qt::Key_Escape));
    connect(btnFind, &TvelSpeedButton::Click, this, [this] { Find(); });
    connect(btnClear, &TvelSpeedButton::Click, this, [this] { Clear(); });
    connect(btnNew, &TvelSpeedButton::Click, this, [this] { NewPatient(); });
    connect(btnSelect, &TvelSpeedButton::Click, this, [this] { Select(); });
    // The result is reset before closing, so Result() answers 0 whatever was set earlier.
    connect(btnClose, &TvelSpeedButton::Click, this, [this] {
        m_result = Currency();
        reject();
    });
    auto *bar = new QHBoxLayout;
    for (TvelSpeedButton *b : {btnFind, btnClear, btnNew, btnSelect, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
}

void TCustSelectForm::buildGrid()
{
    // The callback runs the same Select as the button, so choosing a row in the grid gives the
    // same result.
    G = NewPatientPickerGrid(this, *m_source, {"TypeName_a", "TypeName_e"}, [this] { Select(); });
}

// Each call replaces the rows in m_db, and the grid and the detail strip follow through m_source.
// The date formats are applied after the open, to the newly opened set.
void TCustSelectForm::open(const QString &sql)
{
    ClientDataSet *dataSet = m_db.get();
    OpenRemoteDataSet(dataSet, provider, sql);
    FormatPatientDates(*m_source);
}

void TCustSelectForm::Load()
{
    ColorFormGrids(this);
    FillComboFromProvider(*cbClass, PatientSearch::PickerClassesSql(), QStringLiteral("Class_id"),
                          QStringLiteral("NameE"), QStringLiteral("NameA"));
    // An empty class list is left without a current item. The first list below takes no box
    // values, so the class chosen here first counts when Find runs.
    if (cbClass->count() > 0)
        cbClass->setCurrentIndex(0);
    open(PatientSearch::PickerFirstLoadSql());
}

// Passes the four texts as typed and leaves classId unset when the class box is blank, so the SQL
// builder can tell "no class" from a class number. The current language also goes into the query.
void TCustSelectForm::Find()
{
    PickerSearch boxes{xName->text(), xFamily->text(), xPhone->text(), xFileNo->text(), std::nullopt};
    if (!cbClass->DataIsBlank())
        boxes.classId = cbClass->Data().toInt();
    open(PatientSearch::PickerSearchSql(boxes, Vel::AppRightToLeft()));
}

void TCustSelectForm::Clear()
{
    xName->clear();
    xPhone->clear();
    xFileNo->clear();
    cbClass->setData(QStringLiteral("-1"));
    Find();
}

// Empties the search boxes, then runs the new-patient form. A saved number above 0 becomes the
// picker's own result and closes it, so the user does not have to look the new patient up. Without
// a save the picker stays open, and its list is not queried again.
void TCustSelectForm::NewPatient()
{
    for (TvelEdit *box : {xName, xFamily, xPhone, xFileNo})
        box->clear();
    cbClass->setData(QStringLiteral("-1"));
    const Currency saved = ShowCustNew();
    if (saved.units() > 0) {
        m_result = saved;
        accept();
    }
}

// An empty list gives 0 but still accepts the dialog, so callers must judge by Result() and not by
// the dialog's return code.
void TCustSelectForm::Select()
{
    m_result = m_db->IsEmpty() ? Currency() : m_db->FieldByName(QStringLiteral("Cust_id")).AsCurrency();
    accept();
}

namespace {

// The dialog announces its first focus as a Tab, which would select the
// file number typed so far and have the next digit replace it: that first
// focus keeps the caret after the number instead.
class CaretAfterText : public QObject
{
public:
    // The box is the parent, so it deletes the filter if that first focus never comes.
    explicit CaretAfterText(QLineEdit *box) : QObject(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested first because the cast to QFocusEvent is valid for focus events
        // alone. Other events pass through untouched.
        if (event->type() != QEvent::FocusIn || static_cast<QFocusEvent *>(event)->reason() != Qt::TabFocusReason)
            return false;
        auto *box = static_cast<QLineEdit *>(watched);
        // The filter works once: with it removed, a later Tab into the box selects the text in the
        // usual way.
        box->removeEventFilter(this);
        // The box still has to learn that it got the focus. It is sent an event with another
        // reason, for which QLineEdit does not select its text.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(box, &plain);
        box->deselect();
        box->end(false);
        // Deletion waits for the event loop, because this object's own eventFilter is still
        // running.
        deleteLater();
        // Answering true swallows the original Tab focus event, which would otherwise select the
        // number after all.
        return true;
    }
};

} // namespace

Currency SelectPatient(const QString &fileNumber)
{
    TCustSelectForm form(QApplication::activeWindow());
    // Load comes before the search because Find reads the class box, which Load fills and sets.
    form.Load();
    if (!fileNumber.isEmpty()) {
        form.xFileNo->setText(fileNumber);
        form.Find();
        form.xFileNo->setFocus(Qt::OtherFocusReason);
        // With "12" passed in, the caret ends up behind the 2, so typing 3 makes 123 and does not
        // replace the 12. The box owns the filter.
        new CaretAfterText(form.xFileNo);
    }
    form.exec();
    return form.Result();
}
