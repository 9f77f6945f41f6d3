// The engine of both data grids: a table view over a dataset's rows whose
// columns are bilingual grid columns. It applies the language of its reading
// direction to every column, paints cells through the cell-colour hook with the
// painted row as the dataset's active record, moves the dataset with the keys
// and the wheel, selects rows by bookmark, shares free width among auto-size
// columns and sums a numeric column. The two grid classes fill in where the
// grids differ.
#pragma once

#include "DataBound.h"
#include "GridColumn.h"

#include "platform/dataset/ClientDataSet.h"

#include <QScrollBar>
#include <QTableView>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class DataSource;
class DataSetTableModel;
class GridColumnModel;
class GridTextCache;

enum GridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
    dgTitleClick = 1u << 13,
    dgTitleHotTrack = 1u << 14
};

// The state of a cell for the drawing events.
enum GridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using GridDrawState = unsigned;

class GridEngine : public QTableView, public DataBound
{
    Q_OBJECT
public:
    using CellColorEvent = std::function<void(GridEngine &sender, int column, QColor &fontColor, QColor &cellColor)>;
    using KeyEvent = std::function<void(GridEngine &sender, int &key, Qt::KeyboardModifiers shift)>;
    using ColumnEvent = std::function<void(GridEngine &sender)>;
    using ClickEvent = std::function<void(GridEngine &sender, int column)>;
    using MovedEvent = std::function<void(GridEngine &sender, int fromIndex, int toIndex)>;
    // Custom painting of a data cell after the grid's own, with the painter
    // holding the cell's colours and font; the dataset's current record is the
    // painted row meanwhile.
    using DrawColumnCellEvent = std::function<void(GridEngine &sender, QPainter &painter, const QRect &rect,
                                                   int dataCol, GridColumn &column, GridDrawState state)>;
    using DrawDataCellEvent = std::function<void(GridEngine &sender, QPainter &painter, const QRect &rect, Field *field,
                                                 GridDrawState state)>;
    // Answers whether the screen handled the wheel's turn itself.
    using WheelEvent = std::function<bool(GridEngine &sender, Qt::KeyboardModifiers shift, const QPoint &mousePos)>;

    explicit GridEngine(QWidget *parent = nullptr);
    ~GridEngine() override;
    using QTableView::edit; // the view's edit(index), next to the override below

    void SetDataSource(DataSource *source);
    DataSource *GetDataSource() const { return m_source; }
    DataSource *boundDataSource() const override { return m_source; }
    // The dataset when its source is enabled and open, else null.
    ClientDataSet *DataSet() const;

    // Adds a designed column; the columns of the fields (below) give way to it.
    GridColumn &AddColumn();
    // A designed column of one field, bound under the same name in both
    // languages, with its two titles (UTF-8) and width.
    struct FieldColumn
    {
        const char *field, *english, *arabic;
        int width;
    };
    // Adds a column for each in turn, then rebinds and relayouts.
    void AddFieldColumns(std::initializer_list<FieldColumn> columns);
    // A column with the grid's fonts, not yet in the grid.
    std::unique_ptr<GridColumn> NewColumn() const;
    // Puts the given columns in place of the grid's, then rebinds and relayouts.
    void ReplaceColumns(std::vector<std::unique_ptr<GridColumn>> columns);
    virtual GridColumnNames columnNames() const { return GridColumnNames::Qal; }
    int ColumnCount() const { return int(m_columns.size()); }
    GridColumn &Columns(int index) const { return *m_columns.at(index); }
    // Rebinds, relayouts and repaints after columns were changed.
    void ColumnsChanged();
    // A grid without designed columns shows one column per visible field of
    // its open dataset, made again each time the dataset opens.
    bool DefaultColumns() const { return m_defaultColumns || m_columns.empty(); }

    // Whether the grid writes each data cell's text itself before the drawing
    // events (on unless a screen draws the cells alone).
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on);
    // Writes the column's field text into `rect` as the grid does: filled with
    // the painter's brush, the text in its pen and font, 2 pixels in, with the
    // column's alignment. For the drawing events.
    void DefaultDrawColumnCell(QPainter &painter, const QRect &rect, int dataCol, GridColumn &column,
                               GridDrawState state) const;
    // The same for a field: the text of the column that shows it, else the
    // field's text at the leading side.
    void DefaultDrawDataCell(QPainter &painter, const QRect &rect, Field *field, GridDrawState state) const;

    unsigned Options() const { return m_options; }
    void SetOptions(unsigned options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    // Right-to-left is Arabic: every column takes its Arabic twins.
    void SetBiDiMode(bool rightToLeft);
    bool RightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

    int SelectedIndex() const;
    void SetSelectedIndex(int column);
    // The column a row appended by Tab or Enter starts in (the first tab stop
    // when unset or out of range), so that the next typing goes where the
    // screen wants a new row begun.
    std::function<int()> NewRowColumn;
    Field *SelectedField() const;

    // Rows selected by bookmark (with dgMultiSelect).
    const std::vector<Bookmark> &SelectedRows() const { return m_selected; }
    bool CurrentRowSelected() const;
    // Whether a shown row (0-based) is among the selected ones.
    bool IsRowSelected(int row) const;
    void SetCurrentRowSelected(bool on);
    void ClearSelection();

    // The sum of a numeric column over every record; 0 for any other column.
    // Neither the current record nor the dataset's controls change.
    double ColumnTotal(int column) const;

    // The bar of records beside the rows (hidden with fewer than two records).
    QScrollBar *RecordScrollBar() const { return m_recordBar; }
    // The number of whole rows the view shows.
    int VisibleRowCount() const;

    // The width a column shows with, -1 while it is hidden.
    int ColumnWidth(int column) const;

    // Shares the free width among visible auto-size columns by display width.
    void SetupColumnsWidths();
    // The width the columns may share: the view's width less the other columns.
    int FreeWidth() const;

    // Moves a column within the collection; the current cell stays on it.
    void MoveColumn(int fromIndex, int toIndex);

    // The record number a shown row (0-based) stands for: the record being
    // inserted counts as the record count + 1.
    int RecordNumberOf(int row) const;

    CellColorEvent _OnCellColor;
    KeyEvent OnKeyDown;
    ColumnEvent OnEditButtonClick;
    // A left click released over a title (with the column) or a data cell
    // (with the current column).
    ClickEvent OnTitleClick;
    ClickEvent OnCellClick;
    // A column dragged by its title to another place: old and new index.
    MovedEvent OnColumnMoved;
    // Drawing events: OnDrawDataCell only while the columns are the fields'
    // (DefaultColumns), then OnDrawColumnCell, for every data cell.
    DrawDataCellEvent OnDrawDataCell;
    DrawColumnCellEvent OnDrawColumnCell;
    // The current cell moved to another column: the column left, then the
    // column entered (indexes in Columns).
    ClickEvent OnColExit;
    ClickEvent OnColEnter;
    // Asked first when the wheel turns; unhandled, the turn moves one record.
    WheelEvent OnMouseWheelDown;
    WheelEvent OnMouseWheelUp;

    // Used by the painting delegate.
    void paintCell(QPainter *painter, const QRect &rect, const QModelIndex &index, bool highlighted) const;
    // The Enter key of the grid's own hook: the next visible column, else the
    // next row's first one (appended at the end when editing is allowed).
    void EnterKey();
    GridColumnModel &columnModel() const { return *m_model; }
    static bool isNumericType(FieldType type);
    static QColor colorOf(uint32_t windowsColor);

protected:
    // Puts the column's binding of the language into effect.
    virtual void applyBinding(GridColumn &column, bool rightToLeft) = 0;
    virtual void applyTitle(GridColumn &column, bool rightToLeft);
    // The background of a data cell before the hook.
    virtual QColor cellColor(int column, int row) const;
    virtual QFont cellFont(const GridColumn &column) const { return column.Font; }
    // A key the grid's own hook may consume (set to 0) before the screen sees it.
    virtual void hookKey(int &key, Qt::KeyboardModifiers shift);
    virtual void columnEntered(int column) { Q_UNUSED(column); }
    virtual void columnLeft(int column) { Q_UNUSED(column); }
    virtual void linkActiveChanged(bool active) { Q_UNUSED(active); }
    virtual void dataEvent(DataEvent event) { Q_UNUSED(event); }
    virtual void columnMoved(int fromIndex, int toIndex)
    {
        Q_UNUSED(fromIndex);
        Q_UNUSED(toIndex);
    }
    virtual void columnsReplaced() {}
    // Gives a new column its title font and alignment.
    virtual void initColumn(GridColumn &column) const;
    // Whether releasing the mouse over a title raises OnTitleClick.
    virtual bool titleClicks() const { return true; }
    // Writes a data cell's text with the painter's font and pen.
    virtual void drawCellText(QPainter *painter, const QRect &rect, const QString &text, TextAlignment alignment) const;
    // The cell texts this grid laid out, kept for its next paints.
    GridTextCache &textCache() const;
    void applyLanguage();

    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // A cell opens its editor only where the grid, its dataset and its
    // column allow editing: typing into a read-only grid changes nothing.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    class Link;
    void onDataEvent(DataEvent event, int row = -1);
    // Makes the columns of the dataset's fields again, unless columns were designed.
    void refreshDefaultColumns();
    // A field asks for the focus: its column becomes current and, when the
    // grid takes the focus, its editor shows. False when no column shows it.
    bool focusField(Field *field);
    void clearSelected();
    void followCurrentRow(int row);
    static constexpr int keepSelectedColumn = -2;
    // Rebinds and sizes every column; the current cell goes to `current`.
    void relayout(int current = keepSelectedColumn);
    bool canAppend() const;
    // Whether the user may type into the column's cells.
    bool columnEditable(int column) const;
    // Tab (and Enter) stops of the row being inserted: the next column the
    // user may type in that is still blank and has not yet been in, searched
    // onwards and then from the row's start; -1 when there is none or no row
    // is being inserted.
    int nextUnvisitedColumn(int from) const;
    int newRowColumn(int fallback) const;
    void noteVisited(int column);
    void deleteRecords();
    void nextRow(bool shift);
    void priorRow(bool shift);
    // Moves by one row, extending or shrinking a Shift selection from its anchor.
    void moveSelecting(int direction, bool shift);
    void focusLeft();
    bool popupColumnMenu(int column, const QPoint &globalPos);
    void headerSectionMoved(int fromIndex, int toIndex);
    void updateRecordScrollBar();
    void recordScrollAction(int action);
    void showError(const std::exception &error);
    int nextVisibleColumn(int after) const;
    int derivedWidth(int column) const;

    std::unique_ptr<Link> m_link;
    DataSetTableModel *m_rows = nullptr;
    GridColumnModel *m_model = nullptr;
    DataSource *m_source = nullptr;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    std::vector<Bookmark> m_selected;
    // The shown row of each selected bookmark, kept in step as rows come and go.
    std::vector<int> m_selectedAt;
    unsigned m_options = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
                         | dgConfirmDelete | dgCancelOnExit;
    bool m_readOnly = false;
    bool m_following = false;
    bool m_layingOut = false;
    bool m_movingBack = false;
    // Shift selection: whether one is under way and the row it started on.
    bool m_selecting = false;
    int m_anchorRow = -1;
    // The vertical bar stands for the records: its position is the current
    // record number, and its arrows, pages and thumb move the record.
    QScrollBar *m_recordBar = nullptr;
    QColor m_color;
    bool m_defaultColumns = false;
    // The columns the current cell has been in since the row being inserted
    // was started.
    std::vector<int> m_visitedInNewRow;
    bool m_inNewRow = false;
    bool m_defaultDrawing = true;
    mutable std::unique_ptr<GridTextCache> m_textCache;
};
