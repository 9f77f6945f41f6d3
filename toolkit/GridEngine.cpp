/*
 * Keeps a table view, its collection of columns and the current record of a dataset in step.
 * Record changes come in through the nested link and the row model and move the current cell; a
 * cell the user moves to goes out through currentChanged, and m_following stops one from setting
 * off the other. Column changes are applied by relayout, with m_layingOut marking widths the grid
 * sets itself. Selected records are two parallel vectors, bookmarks and rows, that have to change
 * together. The keys handled here, the wheel and the record bar move the dataset, and the view
 * follows.
 */
#include "GridEngine.h"

#include "GridColumnModel.h"
#include "GridDelegate.h"
#include "GridIndicator.h"
#include "GridTextCache.h"
#include "MessageService.h"
#include "SymbolFont.h"

#include "platform/base/SilentAbort.h"
#include "platform/base/WinColor.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSetTableModel.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatabaseError.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QtGlobal>
#include <algorithm>
#include <exception>
#include <optional>

// Passes the data link's calls to the grid. The field of a data event is dropped, since the grid
// acts on the event and the row alone.
class GridEngine::Link : public DataLink
{
public:
    explicit Link(GridEngine &grid) : m_grid(grid) {}

protected:
    void dataEvent(DataEvent event, Field *, int row) override { m_grid.onDataEvent(event, row); }
    bool focusControl(Field *field) override { return m_grid.focusField(field); }

private:
    GridEngine &m_grid;
};

// The model holds a reference to m_columns itself, so the vector's contents may be replaced but
// the vector has to stay the same object. The link only stores its reference to the half-built
// grid here.
GridEngine::GridEngine(QWidget *parent)
    : QTableView(parent), m_link(std::make_unique<Link>(*this)), m_rows(new DataSetTableModel(this)),
      m_model(new GridColumnModel(*m_rows, m_columns, this)), m_color(colorOf(14739692))
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_rows, &DataSetTableModel::currentRowChanged, this, &GridEngine::followCurrentRow);
    // Records a width the user dragged. Widths set under m_layingOut are left out, or a derived
    // width would become an assigned one and no longer follow field and title. Zero is left out
    // because hiding a section reports that size.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int width) {
        if (!m_layingOut && logical >= 0 && logical < ColumnCount() && width > 0)
            m_columns[logical]->SetWidth(width);
    });
    horizontalHeader()->setSectionsClickable(true);
    // The header is a scroll area and gets its mouse events on its viewport, so the filter has to
    // sit there.
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (titleClicks() && OnTitleClick && column >= 0 && column < ColumnCount())
            OnTitleClick(*this, column);
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { headerSectionMoved(from, to); });

    auto *indicator = new GridIndicatorHeader(*this);
    // The row height is carried over before the swap, because the new header takes the place of
    // the one set up above.
    indicator->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    setVerticalHeader(indicator);
    indicator->setIndicator(m_options & dgIndicator);

    // The view keeps its own bar for scrolling its rows, out of sight; the
    // bar the user sees is the bar of records.
    m_recordBar = new QScrollBar(Qt::Vertical, this);
    // With tracking off, a drag reaches recordScrollAction as a single move when the slider is let
    // go, so the records passed on the way are not visited.
    m_recordBar->setTracking(false);
    addScrollBarWidget(m_recordBar, Qt::AlignTop);
    verticalScrollBar()->hide();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_recordBar, &QAbstractSlider::actionTriggered, this, &GridEngine::recordScrollAction);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
        // Only a move to another control of the same window leaves the grid;
        // a box or list it opens, or another program, does not.
        if (inside(old) && now && !inside(now) && now->window() == window())
            focusLeft();
    });
}

// Members are destroyed before the QTableView base, so the view lets go of the model while the
// columns that model reads still exist.
GridEngine::~GridEngine()
{
    setModel(nullptr);
}

QColor GridEngine::colorOf(uint32_t windowsColor)
{
    return QColor(QRgb(WinColor::toRgb(windowsColor)));
}

void GridEngine::SetDataSource(DataSource *source)
{
    m_source = source;
    // The rows hear of a change before the grid lays itself out again.
    m_rows->SetDataSource(source);
    m_link->SetDataSource(source);
    // Lays the grid out for the new source within this call, once both rows and link know it.
    onDataEvent(DataEvent::ActiveChanged);
}

// Null while the link is inactive, so a caller needs one test for both no dataset and a closed
// one.
ClientDataSet *GridEngine::DataSet() const
{
    return m_link->Active() ? m_link->DataSet() : nullptr;
}

// Makes a column with the grid's defaults without adding it. initColumn has to run before the
// title fonts are copied, so that what it sets reaches both languages; only the English copy is
// then made bold.
std::unique_ptr<GridColumn> GridEngine::NewColumn() const
{
    auto column = std::make_unique<GridColumn>();
    column->Font = font();
    column->Font_a = column->Font_e = font();
    initColumn(*column);
    column->TitleFont_a = column->TitleFont_e = column->TitleFont;
    column->TitleFont_e.setBold(true);
    return column;
}

void GridEngine::initColumn(GridColumn &column) const
{
    column.TitleFont = horizontalHeader()->font();
}

// The first column added by hand throws away the ones made from the fields. The reference stays
// good while the vector grows, as each column is a heap object of its own. Nothing is laid out
// until ColumnsChanged is called.
GridColumn &GridEngine::AddColumn()
{
    if (m_defaultColumns) {
        m_columns.clear();
        m_defaultColumns = false;
    }
    m_columns.push_back(NewColumn());
    return *m_columns.back();
}

// Titles and layout are brought up to date once, after the last column, rather than for each.
void GridEngine::AddFieldColumns(std::initializer_list<FieldColumn> columns)
{
    for (const FieldColumn &c : columns) {
        GridColumn &column = AddColumn();
        column.FieldName_a = column.FieldName_e = QString::fromLatin1(c.field);
        column.Caption_e = QString::fromUtf8(c.english);
        column.Caption_a = QString::fromUtf8(c.arabic);
        column.SetWidth(c.width);
    }
    ColumnsChanged();
}

// The selected column is kept by position, not by field: column 3 stays selected if the new set
// has at least four columns.
void GridEngine::ReplaceColumns(std::vector<std::unique_ptr<GridColumn>> columns)
{
    const int current = SelectedIndex();
    m_columns = std::move(columns);
    m_defaultColumns = false;
    applyLanguage();
    if (current >= 0 && current < ColumnCount())
        SetSelectedIndex(current);
    columnsReplaced();
}

void GridEngine::ColumnsChanged()
{
    applyLanguage();
}

void GridEngine::SetOptions(unsigned options)
{
    m_options = options;
    // Selecting whole rows excludes editing, so asking for both leaves the editing flags off, and
    // canAppend then answers false.
    if (m_options & dgRowSelect)
        m_options &= ~(dgEditing | dgAlwaysShowEditor);
    if (!(m_options & dgMultiSelect))
        clearSelected();
    setSelectionBehavior(m_options & dgRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setShowGrid(m_options & (dgColLines | dgRowLines));
    horizontalHeader()->setVisible(m_options & dgTitles);
    horizontalHeader()->setSectionsMovable(m_options & dgColumnResize);
    // Fixed stops the user's dragging only; the widths relayout sets still take effect.
    horizontalHeader()->setSectionResizeMode(m_options & dgColumnResize ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
    setTabKeyNavigation(m_options & dgTabs);
    if (auto *indicator = qobject_cast<GridIndicatorHeader *>(verticalHeader()))
        indicator->setIndicator(m_options & dgIndicator);
    viewport()->update();
}

void GridEngine::SetColor(const QColor &color)
{
    m_color = color;
    viewport()->update();
}

// Turning the layout round is not enough: each column also switches between its _a and _e field,
// alignment and texts, which applyLanguage does.
void GridEngine::SetBiDiMode(bool rightToLeft)
{
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    applyLanguage();
}

void GridEngine::applyLanguage()
{
    const bool rtl = RightToLeft();
    for (auto &column : m_columns) {
        applyBinding(*column, rtl);
        applyTitle(*column, rtl);
    }
    relayout();
}

// A blank caption for the language asked for changes nothing. With only Caption_e filled, a switch
// to right-to-left keeps the English title and its font instead of showing an empty header.
void GridEngine::applyTitle(GridColumn &column, bool rightToLeft)
{
    if (rightToLeft && !column.Caption_a.trimmed().isEmpty()) {
        column.Caption = column.Caption_a;
        column.TitleFont = column.TitleFont_a;
    } else if (!rightToLeft && !column.Caption_e.trimmed().isEmpty()) {
        column.Caption = column.Caption_e;
        column.TitleFont = column.TitleFont_e;
    }
}

// Tells the model of the columns, sets visibility and widths, then puts the current cell back. The
// selected column is read before columnsChanged, as the view's current cell need not outlast it.
// The row is followed first so that the column is then set on the right record.
void GridEngine::relayout(int current)
{
    if (current == keepSelectedColumn)
        current = SelectedIndex();
    m_layingOut = true;
    m_model->columnsChanged();
    for (int i = 0; i < ColumnCount(); ++i) {
        GridColumn &column = *m_columns[i];
        setColumnHidden(i, !column.Visible);
        setColumnWidth(i, column.WidthAssigned() ? column.Width() : derivedWidth(i));
    }
    m_layingOut = false;
    followCurrentRow(m_rows->currentRow());
    if (current >= 0)
        SetSelectedIndex(current);
}

// Room for DisplayWidth zeros plus 4 pixels, widened to the title when titles show. With a display
// width of 10, a zero 7 pixels wide and a title of 90 pixels, the field needs 74 and the title 94,
// so 94 is used. A column without a field starts from 64.
int GridEngine::derivedWidth(int column) const
{
    const GridColumn &c = *m_columns[column];
    Field *field = m_model->fieldOf(column);
    int width = field ? field->DisplayWidth() * QFontMetrics(c.Font).horizontalAdvance(u'0') + 4 : 64;
    if (m_options & dgTitles)
        width = std::max(width, QFontMetrics(c.TitleFont).horizontalAdvance(c.EffectiveCaption()) + 4);
    return width;
}

// Gives the width the layout would use, not the one on screen, and -1 for a hidden or unknown
// column.
int GridEngine::ColumnWidth(int column) const
{
    if (column < 0 || column >= ColumnCount() || !m_columns[column]->Visible)
        return -1;
    return m_columns[column]->WidthAssigned() ? m_columns[column]->Width() : derivedWidth(column);
}

// With no current cell the first column stands in; -1 means there are no columns at all.
int GridEngine::SelectedIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : (ColumnCount() > 0 ? 0 : -1);
}

void GridEngine::SetSelectedIndex(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // Having no current row counts as row 0, and the test below then leaves an empty grid alone.
    const int row = std::max(m_rows->currentRow(), 0);
    if (row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
}

Field *GridEngine::SelectedField() const
{
    return m_model->fieldOf(SelectedIndex());
}

void GridEngine::followCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || ColumnCount() == 0)
        return;
    // Keeps the column the user is in; without a current cell it takes the first visible one, and
    // with none visible nothing is moved.
    const int column = currentIndex().isValid() ? currentIndex().column() : nextVisibleColumn(-1);
    if (column < 0)
        return;
    // The dataset is already on this row. The flag makes currentChanged raise its column events
    // without moving the dataset again.
    m_following = true;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
    scrollTo(m_model->index(row, column));
}

// Runs for each change of the current cell, whether the user or the grid made it. Leaving the old
// column is reported before entering the new one, and the dataset moves last, so those handlers
// still find it on the record being left when the user changes row.
void GridEngine::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        noteVisited(current.column());
    // Going down within one column is not a change of column and raises neither event.
    if (previous.isValid() && previous.column() != current.column()) {
        columnLeft(previous.column());
        if (OnColExit)
            OnColExit(*this, previous.column());
    }
    if (current.isValid() && (!previous.isValid() || previous.column() != current.column())) {
        columnEntered(current.column());
        if (OnColEnter)
            OnColEnter(*this, current.column());
    }
    ClientDataSet *ds = DataSet();
    if (m_following || !ds || !current.isValid() || current.row() == ds->CurrentRow())
        return;
    try {
        // The move is relative: from record row 4 to cell row 7 it is MoveBy(3).
        ds->MoveBy(current.row() - ds->CurrentRow());
    } catch (const std::exception &e) {
        // The dataset refused to leave its record, for instance because it could not be saved; the
        // view goes back to the row the dataset is on.
        qWarning("Grid: the record could not be left: %s", e.what());
        followCurrentRow(ds->CurrentRow());
    }
}

// The central answer to the dataset: it shifts the remembered rows, rebuilds or drops what no
// longer applies, and tells dataEvent last, when the grid's own state is up to date.
void GridEngine::onDataEvent(DataEvent event, int row)
{
    // Keeps the anchor of a Shift selection on its record. With the anchor at row 5, an insertion
    // at 5 moves it to 6, a removal at 3 moves it to 4, and a removal at 5 ends the selecting.
    if ((event == DataEvent::RowInserted || event == DataEvent::RowRemoved) && row >= 0 && m_anchorRow >= 0) {
        if (event == DataEvent::RowRemoved && m_anchorRow == row)
            m_selecting = false;
        else if (m_anchorRow >= row + (event == DataEvent::RowRemoved ? 1 : 0))
            m_anchorRow += event == DataEvent::RowInserted ? 1 : -1;
    }
    if (event == DataEvent::ActiveChanged) {
        clearSelected();
        const bool active = DataSet() != nullptr;
        // Columns taken from the fields are rebuilt before bindings and widths are worked out from
        // them.
        refreshDefaultColumns();
        if (active)
            applyLanguage();
        else
            relayout();
        linkActiveChanged(active);
    } else if (event == DataEvent::DataSetChanged) {
        clearSelected();
    } else if ((event == DataEvent::RowInserted || event == DataEvent::RowRemoved) && row >= 0) {
        // Goes from the back so that an erase does not shift entries still to be visited. Both
        // vectors lose the same position, while a row that merely moved changes only in
        // m_selectedAt.
        for (std::size_t i = m_selectedAt.size(); i-- > 0;) {
            if (event == DataEvent::RowRemoved && m_selectedAt[i] == row) {
                m_selected.erase(m_selected.begin() + i);
                m_selectedAt.erase(m_selectedAt.begin() + i);
            } else if (m_selectedAt[i] >= row + (event == DataEvent::RowRemoved ? 1 : 0)) {
                m_selectedAt[i] += event == DataEvent::RowInserted ? 1 : -1;
            }
        }
    }
    if (event == DataEvent::StateChanged || event == DataEvent::ActiveChanged) {
        // A row being inserted starts with no column visited.
        ClientDataSet *ds = DataSet();
        const bool inserting = ds && ds->State() == DataSetState::Insert;
        // Cleared at the first sign of a new row and again when inserting ends. Later state
        // changes within the same row keep the list, as does a visit noteVisited recorded before
        // this event came.
        if (!inserting || !m_inNewRow)
            m_visitedInNewRow.clear();
        m_inNewRow = inserting;
    }
    if (event == DataEvent::Scrolled || event == DataEvent::StateChanged)
        verticalHeader()->viewport()->update();
    updateRecordScrollBar();
    dataEvent(event);
}

// Passing -1 finds the first visible column.
int GridEngine::nextVisibleColumn(int after) const
{
    for (int i = after + 1; i < ColumnCount(); ++i)
        if (m_columns[i]->Visible)
            return i;
    return -1;
}

bool GridEngine::canAppend() const
{
    ClientDataSet *ds = DataSet();
    return ds && !ds->ReadOnly() && !m_readOnly && (m_options & dgEditing);
}

// A true result also means the column has a field, which nextUnvisitedColumn relies on when it
// uses the field without a test.
bool GridEngine::columnEditable(int column) const
{
    if (!canAppend() || column < 0 || column >= ColumnCount())
        return false;
    const GridColumn &c = *m_columns[column];
    const Field *field = m_model->fieldOf(column);
    return c.Visible && !c.ReadOnly && field && !field->ReadOnly() && !field->Calculated();
}

// The view's edit triggers come through here, so a read-only or calculated column opens no editor
// by key or by click.
bool GridEngine::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid() && !columnEditable(index.column()))
        return false;
    return QTableView::edit(index, trigger, event);
}

void GridEngine::noteVisited(int column)
{
    ClientDataSet *ds = DataSet();
    if (!ds || ds->State() != DataSetState::Insert || column < 0)
        return;
    // Set here as well, because a cell can become current before the state change is heard;
    // onDataEvent would otherwise clear the visit just noted.
    m_inNewRow = true;
    if (std::find(m_visitedInNewRow.begin(), m_visitedInNewRow.end(), column) == m_visitedInNewRow.end())
        m_visitedInNewRow.push_back(column);
}

// Searches once round the row, starting after `from`. With four columns and `from` at 2 it looks
// at 3, 0 and 1, and passes over 2 itself. Columns that already hold text are skipped too, visited
// or not.
int GridEngine::nextUnvisitedColumn(int from) const
{
    ClientDataSet *ds = DataSet();
    const int count = ColumnCount();
    if (!ds || ds->State() != DataSetState::Insert || count == 0)
        return -1;
    for (int step = 1; step <= count; ++step) {
        const int c = ((from < 0 ? -1 : from) + step) % count;
        if (c == from || !columnEditable(c)
            || std::find(m_visitedInNewRow.begin(), m_visitedInNewRow.end(), c) != m_visitedInNewRow.end())
            continue;
        const Field *field = m_model->fieldOf(c);
        if (field->Text().trimmed().isEmpty())
            return c;
    }
    return -1;
}

// Goes to the next visible column, editable or not; past the last one it goes to the next record,
// and past the last record to a new one if the grid may append. Where it may not, the cell stays
// put.
void GridEngine::EnterKey()
{
    ClientDataSet *ds = DataSet();
    const int from = SelectedIndex();
    const int next = nextVisibleColumn(from);
    if (next >= 0) {
        SetSelectedIndex(next);
        return;
    }
    if (!ds)
        return;
    // A new row is left only once no column the user may type in is still
    // blank and unvisited: a row half typed is neither saved nor completed
    // for him.
    if (ds->State() == DataSetState::Insert) {
        // The column being left has to count as visited first, or a last column left blank on
        // purpose would be offered again.
        noteVisited(from);
        const int unvisited = nextUnvisitedColumn(from);
        if (unvisited >= 0) {
            SetSelectedIndex(unvisited);
            return;
        }
    }
    int first = nextVisibleColumn(-1);
    if (ds->CurrentRow() + 1 < ds->RowCount())
        ds->Next();
    else if (canAppend()) {
        ds->Append();
        // The new row may start at another column than an existing one, so this is asked only
        // after an append.
        first = newRowColumn(first);
    } else
        return;
    SetSelectedIndex(first);
}

// The hook may be absent or name a hidden or unknown column; the fallback is used in each of these
// cases.
int GridEngine::newRowColumn(int fallback) const
{
    const int column = NewRowColumn ? NewRowColumn() : -1;
    return column >= 0 && column < ColumnCount() && Columns(column).Visible ? column : fallback;
}

// Zeroing the key tells keyPressEvent that Enter is dealt with. Row selection leaves Enter to the
// code after it.
void GridEngine::hookKey(int &key, Qt::KeyboardModifiers shift)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && shift == Qt::NoModifier && !(m_options & dgRowSelect)) {
        key = 0;
        EnterKey();
    }
}

// The grid's hook comes first, then OnKeyDown, then the grid's own keys, and the view gets what is
// left. Exceptions stop here, and the key counts as handled, so it does not travel on to the
// parent.
void GridEngine::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    // Enter on the number pad carries the keypad flag, which would keep it from matching a plain
    // Enter.
    const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
    try {
        hookKey(key, shift);
        if (OnKeyDown)
            OnKeyDown(*this, key, shift);
        ClientDataSet *ds = DataSet();
        // A zero key has been used up by one of the hooks. Without an open dataset the key is
        // swallowed too.
        if (key == 0 || !ds) {
            event->accept();
            return;
        }
        const bool ctrl = shift & Qt::ControlModifier;
        if (key == Qt::Key_Down && !ctrl) {
            nextRow(shift & Qt::ShiftModifier);
        } else if (key == Qt::Key_Up && !ctrl) {
            priorRow(shift & Qt::ShiftModifier);
        } else if (key == Qt::Key_Insert && !ctrl) {
            if (canAppend()) {
                ClearSelection();
                ds->Insert();
            }
        } else if (key == Qt::Key_Delete && ctrl) {
            deleteRecords();
        } else if (key == Qt::Key_Escape) {
            if (state() == QAbstractItemView::EditingState)
                closePersistentEditor(currentIndex());
            if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
                ds->Cancel();
            ClearSelection();
        } else if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !ctrl && !(shift & Qt::AltModifier)
                   && (m_options & dgTabs) && canAppend()) {
            // Tab in a grid that edits its rows goes from column to column of
            // the record in its tab order (read-only columns skipped); past
            // the last one it leaves the record (posting it) for the next,
            // a new one at the end, at its first column, so that what is
            // typed next goes into the row the user tabbed to. Shift+Tab goes
            // back the same way. Where no row follows, Tab leaves the grid.
            // A new row is left forwards only once no column the user may
            // type in is still blank and unvisited (the rest of the row
            // first, then its start).
            const bool back = key == Qt::Key_Backtab || (shift & Qt::ShiftModifier);
            const auto tabStop = [this](int column) { return Columns(column).Visible && !Columns(column).ReadOnly; };
            int column = -1;
            const int from = SelectedIndex();
            // Forwards in a new row the search wraps round to blank columns before the current
            // one; otherwise only the columns further on in the direction of travel are tried.
            if (!back && ds->State() == DataSetState::Insert) {
                noteVisited(from);
                column = nextUnvisitedColumn(from);
            } else {
                // From column 2 this tries 3, 4 and so on forwards, and 1 then 0 backwards.
                for (int c = back ? from - 1 : from + 1; c >= 0 && c < ColumnCount(); c += back ? -1 : 1) {
                    if (tabStop(c)) {
                        column = c;
                        break;
                    }
                }
            }
            // This record has no further stop. The column to arrive at is chosen first, the first
            // stop going forwards and the last going back, and then the row is changed.
            if (column < 0) {
                for (int c = back ? ColumnCount() - 1 : 0; c >= 0 && c < ColumnCount(); c += back ? -1 : 1) {
                    if (tabStop(c)) {
                        column = c;
                        break;
                    }
                }
                const int row = ds->CurrentRow();
                const DataSetState was = ds->State();
                // Backwards from the first record there is no row to go to, so nothing is moved
                // and the test below lets the focus leave.
                if (column >= 0 && !(back && row <= 0)) {
                    if (back)
                        priorRow(false);
                    else
                        nextRow(false);
                }
                // The row number alone does not show whether anything happened: dropping an
                // untouched new row can leave the number the same while the state changes.
                if (column < 0 || (ds->CurrentRow() == row && ds->State() == was)) {
                    event->ignore(); // nowhere to go in the grid: the focus moves on
                    return;
                }
                if (!back && ds->State() == DataSetState::Insert)
                    column = newRowColumn(column);
            }
            SetSelectedIndex(column);
        } else {
            QTableView::keyPressEvent(event);
            return;
        }
        // This catch stands apart from the next so that a silent abort ends the key without a
        // message.
        event->accept();
    } catch (const SilentAbort &) {
        event->accept();
    } catch (const std::exception &e) {
        event->accept();
        showError(e);
    }
}

void GridEngine::showError(const std::exception &error)
{
    qWarning("Grid: %s", error.what());
    MessageRequest request;
    request.icon = MessageIcon::Error;
    request.text = QString::fromUtf8(error.what());
    request.rightToLeft = RightToLeft();
    request.buttons = {MessageButton::Ok};
    MessageService::current().show(request);
}

// Needs an open dataset, as priorRow and moveSelecting do; keyPressEvent has checked that before
// it calls them.
void GridEngine::nextRow(bool shift)
{
    ClientDataSet &ds = *DataSet();
    // Leaving an untouched new record drops it, except at the end, where the
    // move stops on it.
    if (ds.State() == DataSetState::Insert && !ds.Modified()) {
        if (ds.CurrentRow() + 1 >= ds.RowCount())
            return;
        // Dropping the new row is the whole step; no move is added to it.
        ds.Cancel();
        return;
    }
    moveSelecting(1, shift);
    // Moving past the last record sets Eof, and that is what makes Down at the bottom open a new
    // row.
    if (ds.Eof() && canAppend())
        ds.Append();
}

// The counterpart of nextRow: an untouched new record at the very end is dropped instead of moved
// from, and elsewhere the normal move is made.
void GridEngine::priorRow(bool shift)
{
    ClientDataSet &ds = *DataSet();
    if (ds.State() == DataSetState::Insert && !ds.Modified() && ds.CurrentRow() + 1 >= ds.RowCount())
        ds.Cancel();
    else
        moveSelecting(-1, shift);
}

// Moves one record and, with Shift, grows or shrinks the selection. Shift+Down on row 5 selects 5
// as the anchor, moves to 6 and selects it; the next one adds 7. Shift+Up from 7 then finds itself
// below the anchor and heading back, so 7 is deselected and 6 stays selected.
void GridEngine::moveSelecting(int direction, bool shift)
{
    ClientDataSet &ds = *DataSet();
    bool selectArrival = false;
    if ((m_options & dgMultiSelect) && shift) {
        if (!m_selecting) {
            SetCurrentRowSelected(true);
            m_selecting = true;
            m_anchorRow = ds.CurrentRow();
            selectArrival = true;
        } else {
            // Away from the anchor selects the row arrived at; back towards it
            // deselects the row left.
            const int current = ds.CurrentRow();
            const int side = current < m_anchorRow ? -1 : (current > m_anchorRow ? 1 : 0);
            // On the anchor itself the side is 0, so a step either way selects the row arrived at.
            selectArrival = side != -direction;
            if (!selectArrival)
                SetCurrentRowSelected(false);
        }
    } else {
        ClearSelection();
    }
    // SetCurrentRowSelected works on the current record, so deselecting the row left comes before
    // this move and selecting the new one after it.
    ds.MoveBy(direction);
    if (selectArrival)
        SetCurrentRowSelected(true);
}

void GridEngine::deleteRecords()
{
    ClientDataSet *ds = DataSet();
    if (!ds || m_readOnly || ds->ReadOnly() || ds->IsEmpty())
        return;
    if (m_options & dgConfirmDelete) {
        MessageRequest request;
        request.icon = MessageIcon::Question;
        request.text =
            m_selected.size() > 1 ? QStringLiteral("Delete all selected records?") : QStringLiteral("Delete record?");
        request.buttons = {MessageButton::Ok, MessageButton::Cancel};
        if (MessageService::current().show(request) == MessageButton::Cancel)
            return;
    }
    if (m_selected.empty()) {
        ds->Delete();
        return;
    }
    // A copy, because clearSelected empties the list, and the row events of the deletions would
    // otherwise change it while it is being walked.
    std::vector<Bookmark> marks = m_selected;
    clearSelected();
    // Must be matched by EnableControls on both ways out; the exception is thrown on, for the key
    // handler to show.
    ds->DisableControls();
    try {
        for (auto it = marks.rbegin(); it != marks.rend(); ++it)
            if (ds->BookmarkValid(*it)) {
                ds->GotoBookmark(*it);
                ds->Delete();
            }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

// A handler that returns true ends the matter. Otherwise one wheel event is one record, however
// large its delta, and a failure is only logged, so no message box opens while scrolling.
void GridEngine::wheelEvent(QWheelEvent *event)
{
    ClientDataSet *ds = DataSet();
    const int delta = event->angleDelta().y();
    const WheelEvent &handler = delta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (delta != 0 && handler && handler(*this, event->modifiers(), event->position().toPoint())) {
        event->accept();
        return;
    }
    if (!ds || delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    try {
        delta < 0 ? ds->Next() : ds->Prior();
    } catch (const std::exception &e) {
        qWarning("Grid: %s", e.what());
    }
    event->accept();
}

// The base class runs first, so the current cell is settled before the click is reported.
void GridEngine::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    if (event->button() == Qt::LeftButton && OnCellClick)
        OnCellClick(*this, SelectedIndex());
    else if (event->button() == Qt::RightButton)
        popupColumnMenu(index.column(), event->globalPosition().toPoint());
}

// The release is consumed only when a menu opened; a spot beyond the last title gives -1, which
// popupColumnMenu refuses.
bool GridEngine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton
            && popupColumnMenu(horizontalHeader()->logicalIndexAt(mouse->position().toPoint()),
                               mouse->globalPosition().toPoint()))
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

bool GridEngine::popupColumnMenu(int column, const QPoint &globalPos)
{
    if (column < 0 || column >= ColumnCount() || !m_columns[column]->PopupMenu)
        return false;
    m_columns[column]->PopupMenu->popup(globalPos);
    return true;
}

// Cancels a new record the user has typed nothing into when he goes to another control; one with
// changes is kept.
void GridEngine::focusLeft()
{
    ClientDataSet *ds = DataSet();
    // A pending cell text is written by the editor as it loses the focus.
    if (!ds || !(m_options & dgCancelOnExit) || ds->State() != DataSetState::Insert || ds->Modified())
        return;
    try {
        ds->Cancel();
    } catch (const std::exception &e) {
        showError(e);
    }
}

// Turns a dragged title into a move of the column itself. As the sections are put back each time,
// a visual position equals the column's index, and from and to can be used as such.
void GridEngine::headerSectionMoved(int fromIndex, int toIndex)
{
    if (m_movingBack)
        return;
    // The header's sections stay in collection order; the collection moves.
    m_movingBack = true;
    horizontalHeader()->moveSection(toIndex, fromIndex);
    m_movingBack = false;
    MoveColumn(fromIndex, toIndex);
    if (OnColumnMoved)
        OnColumnMoved(*this, fromIndex, toIndex);
}

// The target is the final position. Taking A B C D from 0 to 2 gives B C A D, and a selected B
// goes from 1 to 0; taking D from 3 to 1 gives A D B C, and a selected B goes from 1 to 2. The
// selection thus stays on the same column.
void GridEngine::MoveColumn(int fromIndex, int toIndex)
{
    const int count = ColumnCount();
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count)
        return;
    const int current = SelectedIndex();
    auto column = std::move(m_columns[fromIndex]);
    m_columns.erase(m_columns.begin() + fromIndex);
    m_columns.insert(m_columns.begin() + toIndex, std::move(column));
    int follow = current;
    if (current == fromIndex)
        follow = toIndex;
    else if (fromIndex < current && current <= toIndex)
        --follow;
    else if (toIndex <= current && current < fromIndex)
        ++follow;
    relayout(follow);
    columnMoved(fromIndex, toIndex);
}

// The number shown for a row, 0 when there is none. With 5 records and a new one at row 2, rows 0
// and 1 give 1 and 2, the new row gives 6, and row 3 gives 3, since the new row does not count
// until it is saved.
int GridEngine::RecordNumberOf(int row) const
{
    ClientDataSet *ds = DataSet();
    if (!ds || row < 0 || row >= ds->RowCount())
        return 0;
    if (ds->State() == DataSetState::Insert && row >= ds->CurrentRow())
        return row == ds->CurrentRow() ? ds->RecordCount() + 1 : row;
    return row + 1;
}

int GridEngine::VisibleRowCount() const
{
    // Never less than 1, so it can serve as a page step; the inner limit keeps the division from
    // zero.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

void GridEngine::updateRecordScrollBar()
{
    ClientDataSet *ds = DataSet();
    const int records = ds ? ds->RecordCount() : 0;
    if (records <= 1) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return;
    }
    const int page = VisibleRowCount();
    // The range runs a page beyond the records so that the value can reach the last one while the
    // slider covers a full page: 100 records and 20 rows give 1 to 119.
    m_recordBar->setRange(1, records + page - 1);
    m_recordBar->setPageStep(page);
    m_recordBar->setSingleStep(1);
    // While a record is inserted the bar stays where it was.
    if (ds->State() == DataSetState::Browse || ds->State() == DataSetState::Edit)
        m_recordBar->setValue(ds->RecNo());
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Turns what the user does to the bar into moves of the dataset. Qt calls this before it takes
// over the new slider position, so the bar can still be set to where the dataset ended up.
void GridEngine::recordScrollAction(int action)
{
    ClientDataSet *ds = DataSet();
    if (!ds)
        return;
    const int page = VisibleRowCount();
    // rowAt gives -1 when no row lies at the top edge.
    const int top = std::max(rowAt(0), 0);
    try {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            // An arrow aims at the record just outside the visible rows, not at the neighbour of
            // the current one. With row 10 on top, 20 rows showing and record row 14 current, up
            // moves by -5 to row 9 and down by 16 to row 30.
            ds->MoveBy(std::max(top - 1, 0) - ds->CurrentRow());
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            ds->MoveBy(top + page - ds->CurrentRow());
            break;
        case QAbstractSlider::SliderPageStepSub:
            ds->MoveBy(-page);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            ds->MoveBy(page);
            break;
        case QAbstractSlider::SliderToMinimum:
            ds->First();
            break;
        case QAbstractSlider::SliderToMaximum:
            ds->Last();
            break;
        case QAbstractSlider::SliderMove: {
            const int position = m_recordBar->sliderPosition();
            if (position <= 1)
                ds->First();
            else if (position >= ds->RecordCount())
                ds->Last();
            else
                ds->SetRecNo(position);
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &e) {
        showError(e);
    }
    updateRecordScrollBar();
    // Takes the slider back to the value just set, so Qt's own update after this call changes
    // nothing when a move was refused or cut short.
    m_recordBar->setSliderPosition(m_recordBar->value());
}

// The base class makes the clicked row current first, and the selection then works on that record.
// Ctrl toggles it; a plain click leaves it as the only one selected.
void GridEngine::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    if (!(m_options & dgMultiSelect) || event->button() != Qt::LeftButton || !DataSet())
        return;
    if (event->modifiers() & Qt::ControlModifier)
        SetCurrentRowSelected(!CurrentRowSelected());
    else {
        clearSelected();
        SetCurrentRowSelected(true);
    }
}

// Shared column widths depend on the viewport's width and the bar's page on its height, so both
// are worked out again.
void GridEngine::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    SetupColumnsWidths();
    updateRecordScrollBar();
}

bool GridEngine::CurrentRowSelected() const
{
    ClientDataSet *ds = DataSet();
    return ds && std::find(m_selected.begin(), m_selected.end(), ds->GetBookmark()) != m_selected.end();
}

// Keeps m_selected sorted by record, with the row of each bookmark at the same position in
// m_selectedAt. Setting a state the record already has changes neither vector. Raises a database
// error when no dataset is open.
void GridEngine::SetCurrentRowSelected(bool on)
{
    ClientDataSet *ds = DataSet();
    if (!ds)
        raiseDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    const Bookmark mark = ds->GetBookmark();
    auto at = std::lower_bound(m_selected.begin(), m_selected.end(), mark,
                               [](const Bookmark &a, const Bookmark &b) { return a.record < b.record; });
    const bool found = at != m_selected.end() && *at == mark;
    // Taken before the change, because inserting or erasing makes the iterator invalid while the
    // second vector needs the same place.
    const auto offset = at - m_selected.begin();
    if (on && !found) {
        m_selected.insert(at, mark);
        m_selectedAt.insert(m_selectedAt.begin() + offset, ds->CurrentRow());
    } else if (!on && found) {
        m_selected.erase(at);
        m_selectedAt.erase(m_selectedAt.begin() + offset);
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
}

bool GridEngine::IsRowSelected(int row) const
{
    // Goes by row number, so painting needs no bookmark and no move of the record.
    return std::find(m_selectedAt.begin(), m_selectedAt.end(), row) != m_selectedAt.end();
}

// Also forgets the anchor but repaints nothing; that is left to the caller.
void GridEngine::clearSelected()
{
    m_selected.clear();
    m_selectedAt.clear();
    m_selecting = false;
    m_anchorRow = -1;
}

void GridEngine::ClearSelection()
{
    // Reset even with nothing selected, so that the next Shift move sets a fresh anchor.
    m_selecting = false;
    if (m_selected.empty())
        return;
    clearSelected();
    viewport()->update();
    verticalHeader()->viewport()->update();
}

bool GridEngine::isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Largeint:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

// Adds up the field over the dataset's rows, unsaved ones included, leaving out nulls. A field
// that is not numeric, or no field at all, gives 0. The sum is a double, also for currency fields.
double GridEngine::ColumnTotal(int column) const
{
    ClientDataSet *ds = DataSet();
    Field *field = m_model->fieldOf(column);
    if (!ds || !field || !isNumericType(field->DataType()))
        return 0;
    // Each row is read as the active record in turn: the cursor never moves,
    // so nothing is left moved or disabled when a value cannot be read.
    double sum = 0;
    for (int row = 0; row < ds->RowCount(); ++row) {
        ClientDataSet::ActiveRecordScope scope(*ds, row);
        if (!field->IsNull())
            sum += field->AsFloat();
    }
    return sum;
}

// What is left for the columns that share the width. A viewport of 800 with 300 taken by fixed
// columns and five columns showing leaves 500, or 491 when column lines are on. The result can be
// negative.
int GridEngine::FreeWidth() const
{
    int fixed = 0;
    int showing = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        if (!m_columns[i]->Visible)
            continue;
        ++showing;
        if (!m_columns[i]->AutoSize)
            fixed += ColumnWidth(i);
    }
    int free = viewport()->width() - fixed;
    if (m_options & dgColLines)
        free -= showing + 4;
    return free;
}

// Shares the free width among visible AutoSize columns in proportion to their fields' display
// widths: 300 pixels over widths 10 and 20 give 100 and 200. Shares are rounded down, so a few
// pixels may stay unused.
void GridEngine::SetupColumnsWidths()
{
    if (m_columns.empty() || !m_source || (m_source->DataSet() && !DataSet()))
        return;
    int base = 0;
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_columns[i]->Visible && m_columns[i]->AutoSize && m_model->fieldOf(i))
            base += m_model->fieldOf(i)->DisplayWidth();
    // With nobody to share there is nothing to do, and the division below is kept from zero.
    if (base <= 0)
        return;
    // No room, or less than none, leaves each shared column a sliver that
    // still shows it is there, instead of a zero or negative width.
    const int free = FreeWidth();
    for (int i = 0; i < ColumnCount(); ++i) {
        GridColumn &column = *m_columns[i];
        Field *field = m_model->fieldOf(i);
        if (!column.Visible || !column.AutoSize || !field)
            continue;
        // The product is formed in 64 bits, as width times display width could overflow an int.
        const int share = free > 0 ? int(qint64(free) * field->DisplayWidth() / base) : 0;
        column.SetWidth(std::max(share, 8));
        m_layingOut = true;
        setColumnWidth(i, column.Width());
        m_layingOut = false;
    }
}

QColor GridEngine::cellColor(int column, int row) const
{
    Q_UNUSED(row);
    const GridColumn &c = *m_columns[column];
    return c.Color.value_or(m_color);
}

// Works out the colours, lets the hook change them, draws the cell and then calls the drawing
// events. The cast is there because the handlers take a grid they may change, while painting is
// const.
void GridEngine::paintCell(QPainter *painter, const QRect &rect, const QModelIndex &index, bool highlighted) const
{
    auto &self = const_cast<GridEngine &>(*this);
    const int column = index.column();
    GridColumn &c = *m_columns[column];
    ClientDataSet *ds = DataSet();
    // A cell is highlighted by the view's own selection or because its record is among the marked
    // ones.
    highlighted = highlighted || (ds && (m_options & dgMultiSelect) && IsRowSelected(index.row()));
    QColor brush = highlighted ? palette().color(QPalette::Highlight) : cellColor(column, index.row());
    QColor pen = highlighted ? palette().color(QPalette::HighlightedText)
                             : c.FontColor.value_or(palette().color(QPalette::Text));
    if (!isEnabled())
        pen = palette().color(QPalette::Disabled, QPalette::Text);
    // The painted row is the dataset's current record for the hook and the events.
    std::optional<ClientDataSet::ActiveRecordScope> scope;
    if (ds)
        scope.emplace(*ds, index.row());
    // An exception must not travel out through Qt's paint event, so a failing handler is logged
    // and the rest of the cell is still drawn.
    const auto guarded = [](const char *what, const auto &call) {
        try {
            call();
        } catch (const std::exception &e) {
            qWarning("Grid %s failed: %s", what, e.what());
        } catch (...) {
            qWarning("Grid %s failed", what);
        }
    };
    if (!highlighted && isEnabled() && _OnCellColor && ds) {
        // The handler gets copies: if it throws after changing one colour, the cell keeps both of
        // its own.
        QColor hookPen = pen;
        QColor hookBrush = brush;
        guarded("cell colour handler", [&] {
            _OnCellColor(self, column, hookPen, hookBrush);
            pen = hookPen;
            brush = hookBrush;
        });
    }
    // Paired with restore below, so what a handler sets on the painter does not reach the next
    // cell.
    painter->save();
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setFont(cellFont(c));
    GridDrawState state = highlighted ? gdSelected : 0u;
    if (index == currentIndex() && hasFocus())
        state |= gdFocused;
    // Comes before the events, so a handler draws over the standard cell; with default drawing off
    // it has to fill the cell itself.
    if (m_defaultDrawing) {
        painter->fillRect(rect, brush);
        drawCellText(painter, rect, index.data(Qt::DisplayRole).toString(), c.Alignment);
    }
    if (OnDrawDataCell && DefaultColumns())
        guarded("data cell drawing", [&] { OnDrawDataCell(self, *painter, rect, m_model->fieldOf(column), state); });
    if (OnDrawColumnCell)
        guarded("column cell drawing", [&] { OnDrawColumnCell(self, *painter, rect, column, c, state); });
    painter->restore();
}

void GridEngine::SetDefaultDrawing(bool on)
{
    m_defaultDrawing = on;
    viewport()->update();
}

// Meant for a drawing handler: it uses the painter's present brush, pen and font, so what the
// handler changed beforehand shows. The text comes from the active record, which paintCell has set
// to the painted row.
void GridEngine::DefaultDrawColumnCell(QPainter &painter, const QRect &rect, int dataCol, GridColumn &column,
                                       GridDrawState) const
{
    Field *field = dataCol >= 0 && dataCol < ColumnCount() ? m_model->fieldOf(dataCol) : nullptr;
    painter.fillRect(rect, painter.brush());
    drawCellText(&painter, rect, field ? field->DisplayText() : QString(), column.Alignment);
}

// Draws as the first column bound to the field. A field no column shows is aligned by the reading
// direction instead.
void GridEngine::DefaultDrawDataCell(QPainter &painter, const QRect &rect, Field *field, GridDrawState state) const
{
    for (int i = 0; i < ColumnCount(); ++i) {
        if (field && m_model->fieldOf(i) == field)
            return DefaultDrawColumnCell(painter, rect, i, *m_columns[i], state);
    }
    painter.fillRect(rect, painter.brush());
    drawCellText(&painter, rect, field ? field->DisplayText() : QString(),
                 RightToLeft() ? TextAlignment::RightJustify : TextAlignment::LeftJustify);
}

// Makes one column for each visible field, replacing those made before; columns set up by hand are
// left alone. The flag ends true only when at least one was made.
void GridEngine::refreshDefaultColumns()
{
    if (!DefaultColumns())
        return;
    m_columns.clear();
    m_defaultColumns = false;
    ClientDataSet *ds = DataSet();
    if (!ds)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const Field &field = *ds->Fields(i);
        if (!field.Visible())
            continue;
        std::unique_ptr<GridColumn> column = NewColumn();
        // Both languages get the same field, title and alignment, so switching direction needs no
        // special case for these columns.
        column->FieldName_a = column->FieldName_e = column->FieldName = field.FieldName();
        column->Caption_a = column->Caption_e = column->Caption = field.DisplayLabel();
        column->Align_a = column->Align_e = column->Alignment = field.Alignment();
        m_columns.push_back(std::move(column));
    }
    m_defaultColumns = !m_columns.empty();
}

// Goes to the first visible column showing the field. The column is selected even when the grid is
// disabled or hidden, but true is returned only once the focus has been asked for.
bool GridEngine::focusField(Field *field)
{
    for (int i = 0; i < ColumnCount(); ++i) {
        if (!field || !m_columns[i]->Visible || m_model->fieldOf(i) != field)
            continue;
        SetSelectedIndex(i);
        if (!isEnabled() || !isVisibleTo(window()))
            return false;
        setFocus(Qt::OtherFocusReason);
        if ((m_options & dgEditing) && !m_readOnly && !m_columns[i]->ReadOnly && currentIndex().isValid())
            edit(currentIndex());
        return true;
    }
    return false;
}

void GridEngine::drawCellText(QPainter *painter, const QRect &rect, const QString &text, TextAlignment alignment) const
{
    // The column's alignment is where the eye sees it, in Arabic as in English.
    Qt::Alignment align = Qt::AlignLeft;
    if (alignment == TextAlignment::RightJustify)
        align = Qt::AlignRight;
    else if (alignment == TextAlignment::Center)
        align = Qt::AlignHCenter;
    // The drawable form may bring a font of its own along with the text, which is why the
    // painter's font is put back at the end.
    const DrawableText drawable = DrawableSymbolText(painter->font(), text);
    const QFont before = painter->font();
    painter->setFont(drawable.font);
    const QRect area = rect.adjusted(2, 0, -3, 0);
    // A cached line is drawn when the cache has one for this text. The other way needs
    // AlignAbsolute, or Qt would swap left and right in a right-to-left layout.
    if (const GridTextLine *line = textCache().line(*painter, drawable.text))
        line->draw(*painter, area, align | Qt::AlignVCenter);
    else
        painter->drawText(area, int(align | Qt::AlignVCenter | Qt::AlignAbsolute), drawable.text);
    painter->setFont(before);
}

// Made on first use, so a grid that draws no text of its own has no cache.
GridTextCache &GridEngine::textCache() const
{
    if (!m_textCache)
        m_textCache = std::make_unique<GridTextCache>();
    return *m_textCache;
}
