// The report browser.
#include "client/reports/Rep_Generic.h"

#include "client/core/CaptionPanel.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportDialog.h"
#include "client/reports/ReportEntries.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/Guard.h"
#include "toolkit/PlacementIni.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

// Builds and drives the modal report browser, a tree of reports beside one page. A change of the
// tree's current node is stored in m_selected and goes to SelectionChanged, which opens a dialog
// report through tv1DblClick or clears the page for anything else; a double click goes to
// tv1DblClick directly. Both rely on m_shownKey, the key whose dialog the page holds, to avoid
// rebuilding a dialog in use. The tree is filled last, after the signals are connected and the
// form helper has loaded.
TRepGenric::TRepGenric(const QString &pendingKey, QWidget *parent) : QDialog(parent), m_pendingKey(pendingKey)
{
    setObjectName(QStringLiteral("RepGenric"));
    // No caption bar: the title panel carries the title.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setMinimumSize(900, 450);
    resize(980, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    FormCap =
        static_cast<TvelPanel *>(CaptionPanel(this, QStringLiteral("Generic Report"), QStringLiteral("تقرير عام ")));
    FormCap->setObjectName(QStringLiteral("FormCap"));
    layout->addWidget(FormCap);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *group = Captioned<TvelGroupBox>(splitter, QStringLiteral("gbReports"), QStringLiteral("Halvoran"),
                                          QStringLiteral("Halvoran"));
    auto *groupLayout = new QVBoxLayout(group);
    tv1 = new QTreeWidget(group);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv1->setAllColumnsShowFocus(true);
    tv1->setIndentation(19);
    groupLayout->addWidget(tv1);
    pgc1 = new TvelPageControl(splitter);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->setMinimumWidth(680);
    pgc1->setDocumentMode(true);
    pgc1->setUsesScrollButtons(false);
    splitter->addWidget(group);
    splitter->addWidget(pgc1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({320, 720});
    layout->addWidget(splitter, 1);

    btnPrint =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnPrint"), QStringLiteral("Print"), QStringLiteral("طباعة"));
    btnDesign =
        Captioned<TvelBitBtn>(this, QStringLiteral("btnDesign"), QStringLiteral("Design"), QStringLiteral("تصميم"));
    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("btnOk"), QStringLiteral("Close"), QStringLiteral("إغلاق"));
    // Return closes the browser through this hot key, while auto-default is off so that the dialog
    // does not also treat the button as its default.
    btnOk->setHotKey(QKeyCombination(Qt::Key_Return));
    btnOk->setAutoDefault(false);
    btnPrint->setVisible(false);
    btnDesign->setVisible(false);
    layout->addLayout(TrailingButtons({btnPrint, btnDesign, btnOk}));

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("Generic Report"));
    Fx->setCaption_a(QStringLiteral("تقرير عام "));
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition | TvelForm::FoSaveSize);

    connect(btnOk, &TvelBitBtn::Click, this, [this] { done(1); });
    connect(tv1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        // The downcast holds because BuildReportTree puts only TMyTreeNode objects in the tree. A
        // null current item stays null, and the handlers test for that.
        m_selected = static_cast<TMyTreeNode *>(current);
        RunGuarded([this] { SelectionChanged(); });
    });
    connect(tv1, &QTreeWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { tv1DblClick(); }); });

    Fx->Loaded();
    if (Vel::AppRightToLeft())
        tv1->setLayoutDirection(Qt::RightToLeft);
    BuildReportTree();
}

// The stored width is read after the base class has handled the event; 0 stands for no stored
// width. Only then is a window narrower than 1040 widened, so a size the user saved is kept.
void TRepGenric::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without a size of its own the browser opens wide enough for the
    // reports' captions beside a page of the minimum width.
    if (PlacementIni::readInt(Fx->sectionName(), QStringLiteral("Width"), 0) == 0 && width() < 1040) {
        // The centre is taken before the resize and used after it, so the window grows to both
        // sides. At x = 100 and width 980 the centre is 589, and the new left edge is 589 - 520 =
        // 69.
        const QPoint centre = geometry().center();
        resize(1040, qMax(height(), 560));
        move(centre - QPoint(width() / 2, height() / 2));
    }
}

void TRepGenric::BuildReportTree()
{
    // Must be dropped before the clear, which deletes the nodes and would leave this pointer
    // dangling.
    m_selected = nullptr;
    tv1->clear();
    const bool arabic = Vel::AppRightToLeft();
    for (const ReportCatalogue::BrowserGroup &g : ReportCatalogue::BrowserGroups()) {
        // The group node is made before its reports are looked at, so a group stays in the tree
        // even when none of its reports has an entry. Its key remains empty.
        auto *group = new TMyTreeNode(tv1, QStringList{arabic ? g.captionA : g.captionE});
        for (const ReportCatalogue::BrowserReport &r : g.reports) {
            if (!FindReportEntry(r.key))
                continue;
            auto *node = new TMyTreeNode(group, QStringList{arabic ? r.captionA : r.captionE});
            node->key = r.key;
            // A report the user may not open is shown greyed and opens nothing.
            const QString screenKey = ReportEntryScreenKey(r.key);
            // A report without a screen key is never greyed here; the right is asked for only when
            // there is a key to ask about.
            node->setDisabled(!screenKey.isEmpty() && !ReportOpenAllowed(screenKey));
            const ReportEntry *entry = FindReportEntry(r.key);
            if (entry && entry->kind != ReportEntryKind::Dialog)
                node->setToolTip(0, arabic ? QStringLiteral("انقر مرتين لفتحه")
                                           : QStringLiteral("Double-click to open it"));
        }
        group->setExpanded(false);
    }
}

// Looks only at the second level, since groups carry no key. The pointer is good until the next
// BuildReportTree, which deletes the nodes.
TMyTreeNode *TRepGenric::nodeOf(const QString &key) const
{
    for (int g = 0; g < tv1->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tv1->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            auto *node = static_cast<TMyTreeNode *>(group->child(i));
            if (node->key.compare(key, Qt::CaseInsensitive) == 0)
                return node;
        }
    }
    return nullptr;
}

// Deletes the page at index 0 together with the dialog widgets it owns; without a page it does
// nothing. It leaves m_shownKey alone, so callers clear that themselves.
void TRepGenric::removeFirstPage()
{
    if (pgc1->PageCount() == 0)
        return;
    try {
        delete pgc1->Pages(0);
    } catch (...) {
        // A page that fails to go is left behind; the next one is made all the same.
    }
}

TvelTabSheet *TRepGenric::NewReportPage()
{
    removeFirstPage();
    auto *page = new TvelTabSheet(pgc1);
    page->setObjectName(QStringLiteral("ReportPage"));
    page->setPageControl(pgc1);
    // The larger font is set on the page before the entry procedure puts its dialog there, so that
    // child widgets can inherit it.
    QFont font = page->font();
    font.setPointSize(16);
    page->setFont(font);
    // The last index is the page just added, even if an older page could not be removed.
    pgc1->setActivePageIndex(pgc1->PageCount() - 1);
    return page;
}

void TRepGenric::SelectionChanged()
{
    // Nothing changes for no node, a greyed node or the report already on the page, so moving back
    // to the shown report keeps what was typed.
    if (!m_selected || m_selected->isDisabled() || shows(m_selected->key))
        return;
    const ReportEntry *entry = FindReportEntry(m_selected->key);
    if (entry && entry->kind == ReportEntryKind::Dialog) {
        tv1DblClick();
        return;
    }
    // Reached for a group and for a report without dialog. The old dialog has to go, or its Ok
    // would run a report that is no longer the selected one.
    removeFirstPage();
    m_shownKey.clear();
    // A report that opens at once (a patient's statement asks for its
    // patient first) waits for a double click: the page says so.
    if (entry) {
        const QString name = m_selected->text(0);
        FormCap->setCaption_e(QStringLiteral("Double-click \"%1\" to open it.").arg(name));
        FormCap->setCaption_a(QStringLiteral("انقر مرتين على \"%1\" لفتحه.").arg(name));
    }
}

// Three things must hold: the remembered key matches, a page exists, and that page has a direct
// child widget. The last test makes a cancelled dialog, or an entry that put nothing on the page,
// count as not shown, so choosing the report again opens it.
bool TRepGenric::shows(const QString &key) const
{
    if (m_shownKey.isEmpty() || m_shownKey.compare(key, Qt::CaseInsensitive) != 0 || pgc1->PageCount() == 0)
        return false;
    // A dialog closed by its own Cancel leaves its page empty.
    return pgc1->Pages(0)->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void TRepGenric::tv1DblClick()
{
    if (m_selected && m_selected->isDisabled())
        return;
    // A selected node overrides the key given to the constructor, which counts only while nothing
    // is selected. The key is upper-cased here, but BuildReportTree looks entries up in the
    // catalogue's spelling, so the lookup receives both forms.
    if (m_selected)
        m_pendingKey = m_selected->key.toUpper();
    // The dialog the selection opened stays, with what was typed into it.
    if (shows(m_pendingKey)) {
        m_pendingKey.clear();
        return;
    }
    // Forgotten before the page is deleted, so that m_shownKey does not name a dialog that is gone
    // if the key turns out to have no entry.
    m_shownKey.clear();
    FormCap->setCaption_e(QString());
    FormCap->setCaption_a(QString());
    removeFirstPage();
    const ReportEntry *entry = FindReportEntry(m_pendingKey);
    if (!entry)
        return;
    FormCap->setCaption_e(QString());
    FormCap->setCaption_a(QString());
    // Both values are copied out because the entry pointer may no longer be valid once the
    // procedure runs.
    const ReportEntryProc proc = entry->proc; // the entry may change the registry's list while it runs
    const ReportEntryKind kind = entry->kind;
    // Only a dialog report is remembered. A report that prints at once is never taken as shown, so
    // each double click runs it again.
    if (kind == ReportEntryKind::Dialog)
        m_shownKey = m_pendingKey;
    m_pendingKey.clear();
    // An AtOnce entry gets no page; the other kinds get a fresh one to build on. All members are
    // settled before this call, because the procedure may run for as long as a preview stays open.
    proc(kind == ReportEntryKind::AtOnce ? nullptr : NewReportPage());
}

// The parent is the window active at the call, so the browser is modal over it. exec blocks until
// the browser closes, then the unique_ptr deletes it.
void ShowReportBrowser(const QString &key)
{
    auto browser = std::make_unique<TRepGenric>(key, QApplication::activeWindow());
    browser->exec();
}
