// The find result list.
#include "client/patients/Cust_Find_Result.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/patients/Last_Patient_Info.h"
#include "client/patients/PatientLists.h"
#include "client/patients/PatientSearch.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/Guard.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/VelLanguage.h"

#include <QVBoxLayout>
#include <algorithm>

namespace {

// Shows the rows a find condition yields and keeps the number of the one chosen. One data source
// feeds both the grid and the detail strip, so the two share a current row. Load() has to run and
// return true before exec(), because the constructor only builds the widgets. Ok and the grid's
// callback both end in Pick(), which records the number, shows the last visit and accepts.
const QString provider = QStringLiteral("Cust_Find_Resultdb");

const TxBiStrings &resultStrings()
{
    static const TxBiStrings strings{
        {1, QStringLiteral("لا توجد سجلات مطابقة."), QStringLiteral("No matched records.")},
    };
    return strings;
}

// Lowers each channel by 16 and stops at 0: 250 becomes 234, while 10 becomes 0 and not -6, which
// is outside QColor's range.
QColor darker(const QColor &c)
{
    return QColor(std::max(c.red() - 16, 0), std::max(c.green() - 16, 0), std::max(c.blue() - 16, 0));
}

} // namespace

TCustFindResult::TCustFindResult(const QString &condition, QWidget *parent)
    : QDialog(parent), m_condition(condition), m_db(std::make_unique<ClientDataSet>()),
      m_source(std::make_unique<DataSource>(m_db.get()))
{
    setObjectName(QStringLiteral("CustFindResult"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(resultStrings());
    Fx->setCaption_e(QStringLiteral("  Search result"));
    Fx->setCaption_a(QStringLiteral("  نتيجة البحث"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    G = NewPatientPickerGrid(this, *m_source, {"FileTypeA", "FileTypeE"}, [this] { Pick(); });
    // Odd record numbers are shaded: 3 % 2 is 1, so record 3 is darkened and record 4 keeps its
    // colour.
    G->_OnCellColor = [this](GridEngine &, int, QColor &, QColor &cell) {
        if (m_db->RecNo() % 2 == 1)
            cell = darker(cell);
    };
    layout->addWidget(G, 1);
    QWidget *strip =
        PatientDetailStrip(this, *m_source, {"ClassNameA", "ClassNameE"}, {"NationalityA", "NationalityE"});
    layout->addWidget(strip);

    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("btnOk"), QStringLiteral("Ok"), QStringLiteral("موافق"));
    btnOk->setHotKey(QKeyCombination(Qt::Key_Return));
    btnCancel =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QStringLiteral("الغاء"));
    btnCancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    connect(btnOk, &TvelBitBtn::Click, this, [this] { Pick(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));
    Fx->Loaded();
    // The labels exist only once the strip is built. They are found by object name, and a name
    // without a label is passed over.
    if (Vel::AppRightToLeft()) {
        for (const char *name : {"xReg_date", "xBirth_date"})
            if (auto *date = strip->findChild<QLabel *>(QString::fromLatin1(name)))
                date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    resize(680, 480);
}

// The grid is a child widget, deleted by the QWidget base after m_source and m_db are gone, so it
// must let go of the source here.
TCustFindResult::~TCustFindResult()
{
    G->SetDataSource(nullptr);
}

bool TCustFindResult::Load()
{
    ColorFormGrids(this);
    ClientDataSet *dataSet = m_db.get();
    OpenRemoteDataSet(dataSet, provider, PatientSearch::FindResultSql(m_condition));
    FormatPatientDates(*m_source);
    // A set that did not open ends here without a further message; the no-match text is kept for a
    // set that opened with no rows.
    if (!m_db->Active())
        return false;
    if (m_db->IsEmpty()) {
        ShowMsg(Fx->GetBiString(1));
        return false;
    }
    return true;
}

void TCustFindResult::Pick()
{
    // Without a row there is no number to keep, so the dialog stays open.
    if (m_db->IsEmpty())
        return;
    m_custId = m_db->FieldByName(QStringLiteral("Cust_id")).AsCurrency();
    ShowLastPatientInfo(PatientSearch::LastVisitOfPatientWhere(m_custId.units()), PatientSearch::LastVisitOrder(),
                        m_custId);
    accept();
}
