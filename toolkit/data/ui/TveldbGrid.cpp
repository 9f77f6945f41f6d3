/*
 * Adds shading, keyboard switching, stored column widths, file drops and a footer of totals to the
 * grid engine, mostly by overriding hooks the engine calls. When the dataset link opens, the
 * widths are set up, the footer is rebuilt and totalled, and the saved widths are applied last;
 * when it closes, or the grid is destroyed, they are written back if layout saving is on. Data
 * events and column changes lead to RecalcFooter, which lets one run at a time through. Entering a
 * column may switch the keyboard layout, and leaving it restores the remembered one.
 */
#include "TveldbGrid.h"

#include "TveldbGridFooter.h"

#include "toolkit/GridColumnModel.h"
#include "toolkit/GridColumnStream.h"
#include "toolkit/GridIndicator.h"
#include "toolkit/GridText.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/IniFile.h"

#include "platform/dataset/DataSource.h"
#include "platform/os/KeyboardLayouts.h"

#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace {

const QString englishLayout = QStringLiteral("00000409");
const QString arabicLayout = QStringLiteral("00000401");

// Columns of numbers and dates get the English layout whatever their Keyboard setting says;
// columnEntered asks this first.
bool asksEnglishLayout(FieldType type)
{
    return GridEngine::isNumericType(type) || type == FieldType::DateTime || type == FieldType::IntegerDate;
}

} // namespace

TveldbGrid::TveldbGrid(QWidget *parent) : GridEngine(parent)
{
    SetColor(colorOf(14739692));
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    QFont title(QStringLiteral("Microsoft Sans Serif"));
    horizontalHeader()->setFont(title);
    QPalette titlePalette = horizontalHeader()->palette();
    titlePalette.setColor(QPalette::ButtonText, QColor(128, 0, 128));
    horizontalHeader()->setPalette(titlePalette);
    SetOptions(Options() | dgTitleClick | dgTitleHotTrack);
    m_titleHeight = verticalHeader()->defaultSectionSize();
    setAcceptDrops(true);
    // Drag events of a scroll area arrive through its viewport, so the viewport has to accept
    // drops as well as the grid.
    viewport()->setAcceptDrops(true);
}

TveldbGrid::~TveldbGrid()
{
    if (m_saveLayout)
        SaveLayout();
    // The footer may have been tied to another grid since; only a link that still points here is
    // cut.
    if (m_footer && m_footer->DbGrid() == this)
        m_footer->setDbGrid(nullptr);
}

void TveldbGrid::Set_TitleHeight(int height)
{
    m_titleHeight = height;
    horizontalHeader()->setFixedHeight(height);
}

void TveldbGrid::Set_RowBiColor(bool on)
{
    m_rowBiColor = on;
    viewport()->update();
}

void TveldbGrid::Set_ViewRecordNo(bool on)
{
    m_viewRecordNo = on;
    // Record numbers are drawn in the indicator column, so switching them on also switches that
    // on. Switching them off leaves the indicator in place.
    if (on)
        SetOptions(Options() | dgIndicator);
    if (auto *header = qobject_cast<GridIndicatorHeader *>(verticalHeader()))
        header->setRecordNumbers(m_viewRecordNo, m_recNoWidth);
}

void TveldbGrid::Set_ViewRecNoWidth(int width)
{
    // Keeps the width within 20 to 200: 5 becomes 20 and 500 becomes 200.
    m_recNoWidth = std::clamp(width, 20, 200);
    if (auto *header = qobject_cast<GridIndicatorHeader *>(verticalHeader()))
        header->setRecordNumbers(m_viewRecordNo, m_recNoWidth);
}

TveldbGridFooter *TveldbGrid::_Footer() const
{
    return m_footer;
}

void TveldbGrid::Set_Footer(TveldbGridFooter *footer)
{
    m_footer = footer;
    if (!footer)
        return;
    // The footer needs its grid before it can build columns, and its columns before it can total
    // them.
    footer->setDbGrid(this);
    footer->BuildColumns();
    RecalcFooter();
}

void TveldbGrid::SetTotalValue(int column, bool on)
{
    GridColumn &c = Columns(column);
    // Clearing the mark comes before the field checks, so it works for a column without a field or
    // of any type.
    if (!on) {
        c.TotalValue = false;
        return;
    }
    Field *field = columnModel().fieldOf(column);
    if (!field)
        return;
    if (!isNumericType(field->DataType()))
        ShowErrorAbort(QStringLiteral("Only the following field types can have total: Smallint, Integer, Word, "
                                      "Float, Currency, BCD, AutoInc and LargeInt."));
    if (m_footer)
        c.TotalValue = true;
}

void TveldbGrid::RecalcFooter()
{
    if (!m_footer || m_busyCalc)
        return;
    // Totalling may itself raise data events that come back here through dataEvent; the flag turns
    // such nested calls away. Standard exceptions are logged instead of passed on, so the flag is
    // cleared again and later runs are not blocked.
    m_busyCalc = true;
    try {
        m_footer->CalcColumnsTotal();
    } catch (const std::exception &e) {
        qWarning("Grid totals failed: %s", e.what());
    }
    m_busyCalc = false;
}

QColor TveldbGrid::defaultColumnColor(int column)
{
    // Positions count from 0, so the first column is white, the second tinted, the third white
    // again.
    return column % 2 == 1 ? colorOf(14739692) : QColor(255, 255, 255);
}

QColor TveldbGrid::defaultTitleColor(int column)
{
    return column % 2 == 1 ? colorOf(11853030) : colorOf(13168890);
}

void TveldbGrid::applyBinding(GridColumn &column, bool rightToLeft)
{
    const QString &name = rightToLeft ? column.FieldName_a : column.FieldName_e;
    if (!name.isEmpty())
        column.FieldName = name;
    column.Font = rightToLeft ? column.Font_a : column.Font_e;
    column.Alignment = rightToLeft ? column.Align_a : column.Align_e;
}

// A colour set on the column wins over the one derived from its position. With _RowBiColor on, odd
// record numbers are darkened by 16 per channel, stopping at 0: white becomes 239, 239, 239.
QColor TveldbGrid::cellColor(int column, int row) const
{
    QColor color = Columns(column).Color.value_or(defaultColumnColor(column));
    if (m_rowBiColor && RecordNumberOf(row) % 2 == 1)
        color = QColor(std::max(color.red() - 16, 0), std::max(color.green() - 16, 0), std::max(color.blue() - 16, 0));
    return color;
}

void TveldbGrid::drawCellText(QPainter *painter, const QRect &rect, const QString &text, TextAlignment alignment) const
{
    GridWriteText(*painter, rect, 3, 2, text, alignment, &textCache());
}

bool TveldbGrid::titleClicks() const
{
    return Options() & dgTitleClick;
}

void TveldbGrid::initColumn(GridColumn &column) const
{
    // A new title: 8-point "Microsoft Sans Serif", centred.
    column.TitleFont = QFont(QStringLiteral("Microsoft Sans Serif"), 8);
    column.TitleAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
}

void TveldbGrid::columnsReplaced()
{
    if (!m_footer)
        return;
    m_footer->BuildColumns();
    RecalcFooter();
}

namespace {

// Hands the result through unchanged and shows the box only on failure, with a text such as
// "grid1.Columns.SaveToFile: reason".
bool reported(const TveldbGrid &grid, const QString &operation, bool done, const QString &why)
{
    if (!done)
        ShowError(grid.objectName() + QStringLiteral(".Columns.") + operation + QStringLiteral(": ") + why);
    return done;
}

} // namespace

bool TveldbGrid::SaveToFile(const QString &fileName)
{
    QString why;
    // The wrapper fills why while the arguments are evaluated. reported takes it by reference, so
    // it sees the final text whatever the order of evaluation; the three methods below rely on
    // this too.
    return reported(*this, QStringLiteral("SaveToFile"), TColumnsWrapper(*this).SaveToFile(fileName, &why), why);
}

bool TveldbGrid::LoadFromFile(const QString &fileName)
{
    QString why;
    return reported(*this, QStringLiteral("LoadFromFile"), TColumnsWrapper(*this).LoadFromFile(fileName, &why), why);
}

bool TveldbGrid::SaveToStream(QIODevice &device)
{
    QString why;
    return reported(*this, QStringLiteral("SaveToStream"), TColumnsWrapper(*this).SaveToStream(device, &why), why);
}

bool TveldbGrid::LoadFromStream(QIODevice &device)
{
    QString why;
    return reported(*this, QStringLiteral("LoadFromStream"), TColumnsWrapper(*this).LoadFromStream(device, &why), why);
}

void TveldbGrid::columnMoved(int fromIndex, int toIndex)
{
    if (m_footer)
        m_footer->MoveColumn(fromIndex, toIndex);
}

QFont TveldbGrid::cellFont(const GridColumn &column) const
{
    return RightToLeft() ? column.Font_a : column.Font_e;
}

void TveldbGrid::switchLayout(const QString &layoutName)
{
    KeyboardLayouts &layouts = KeyboardLayouts::current();
    // The layout to come back to is taken before the first switch too, not
    // only once one has been remembered.
    const QString active = layouts.active();
    // Only the first switch is remembered. Going through several switching columns must not
    // overwrite the user's own layout with one the grid chose. An empty name from active() is not
    // remembered.
    if (!active.isEmpty() && active != layoutName && m_keyboardLayout.isEmpty())
        m_keyboardLayout = active;
    layouts.activate(layoutName);
}

void TveldbGrid::columnEntered(int column)
{
    Field *field = columnModel().fieldOf(column);
    if (!field)
        return;
    if (asksEnglishLayout(field->DataType()))
        return switchLayout(englishLayout);
    switch (Columns(column).Keyboard) {
    case TxColumnKeyboard::kxSystem:
        // Goes back to the remembered layout but keeps it stored; columnLeft is what clears it.
        if (!m_keyboardLayout.isEmpty())
            KeyboardLayouts::current().activate(m_keyboardLayout);
        break;
    case TxColumnKeyboard::kxArabic:
        switchLayout(arabicLayout);
        break;
    case TxColumnKeyboard::kxEnglish:
        switchLayout(englishLayout);
        break;
    case TxColumnKeyboard::kxBiDiMode:
        switchLayout(RightToLeft() ? arabicLayout : englishLayout);
        break;
    }
}

void TveldbGrid::columnLeft(int column)
{
    Q_UNUSED(column);
    // Restores and forgets in one step, so the next switch remembers whatever layout the user has
    // by then.
    if (!m_keyboardLayout.isEmpty())
        KeyboardLayouts::current().activate(std::exchange(m_keyboardLayout, QString()));
}

void TveldbGrid::linkActiveChanged(bool active)
{
    if (!active) {
        if (m_saveLayout)
            SaveLayout();
        return;
    }
    // Has to come before LoadLayout, so that the saved widths have the last word.
    SetupColumnsWidths();
    if (m_footer) {
        m_footer->BuildColumns();
        RecalcFooter();
    }
    if (m_saveLayout)
        LoadLayout();
}

void TveldbGrid::dataEvent(DataEvent event)
{
    ClientDataSet *ds = DataSet();
    const bool browsing = ds && ds->State() == DataSetState::Browse;
    switch (event) {
    case DataEvent::DataSetChanged:
    case DataEvent::RowRemoved:
        RecalcFooter();
        break;
    case DataEvent::RecordChanged:
        // Changes to a record still being edited or inserted are passed over, so the totals are
        // not recomputed during typing.
        if (browsing)
            RecalcFooter();
        break;
    default:
        break;
    }
}

QString TveldbGrid::LayoutSectionName() const
{
    return window()->objectName() + u'.' + objectName();
}

void TveldbGrid::LoadLayout()
{
    if (ColumnCount() == 0)
        return;
    m_layoutSection = LayoutSectionName();
    for (int i = ColumnCount() - 1; i >= 0; --i) {
        GridColumn &column = Columns(i);
        bool ok = false;
        // The present width is the default, so a missing key changes nothing. A stored "120" sets
        // 120, while "abc" or "-5" leaves the column as it is.
        const int width = Vel::IniReadValue(m_layoutSection, QStringLiteral("Column_%1").arg(i), ColumnWidth(i))
                              .toString()
                              .trimmed()
                              .toInt(&ok);
        if (ok && width >= 0) {
            column.SetWidth(width);
            setColumnWidth(i, width);
        }
    }
}

void TveldbGrid::SaveLayout()
{
    if (ColumnCount() == 0)
        return;
    // The name taken by LoadLayout is used again, so a save from the destructor goes to the
    // section that was read, without asking the window for its name then.
    if (m_layoutSection.isEmpty())
        m_layoutSection = LayoutSectionName();
    for (int i = 0; i < ColumnCount(); ++i) {
        Vel::IniWriteValue(m_layoutSection, QStringLiteral("Column_%1").arg(i), ColumnWidth(i));
    }
}

void TveldbGrid::DropFiles(const QStringList &fileNames)
{
    if (!_OnDropFile || fileNames.isEmpty())
        return;
    QStringList names;
    // Each name is cut to 254 characters before joining. Two files reach the handler as count 2
    // and "C:\a.txt|C:\b.txt".
    for (const QString &name : fileNames)
        names << name.left(254);
    _OnDropFile(*this, int(names.size()), names.join(u'|'));
}

void TveldbGrid::dragEnterEvent(QDragEnterEvent *event)
{
    // File drags are taken only while a handler is set; other drags stay with the engine. The move
    // and drop handlers apply the same test, so a drag is treated alike from start to end.
    if (_OnDropFile && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        GridEngine::dragEnterEvent(event);
}

void TveldbGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (_OnDropFile && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        GridEngine::dragMoveEvent(event);
}

void TveldbGrid::dropEvent(QDropEvent *event)
{
    if (!_OnDropFile || !event->mimeData()->hasUrls())
        return GridEngine::dropEvent(event);
    event->acceptProposedAction();
    DropMimeData(*event->mimeData());
}

void TveldbGrid::DropMimeData(const QMimeData &data)
{
    QStringList names;
    // Web addresses and other non-local URLs are left out. If nothing remains, DropFiles gets an
    // empty list and the handler is not called.
    for (const QUrl &url : data.urls())
        if (url.isLocalFile())
            names << QDir::toNativeSeparators(url.toLocalFile());
    DropFiles(names);
}
