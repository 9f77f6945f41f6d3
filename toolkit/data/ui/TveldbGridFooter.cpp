/*
 * Mirrors a grid's columns as parallel vectors of labels and separator lines, both indexed by grid
 * column. Binding a grid connects its header and scroll bar signals to Arrange, which recomputes
 * every position from the header's current state. Column building, column moves and totalling also
 * end in Arrange. Totalling rebuilds the vectors first if their size no longer matches the grid's
 * column count, so it can run without a prior BuildColumns.
 */
#include "TveldbGridFooter.h"

#include "TveldbGrid.h"

#include "toolkit/GridColumnModel.h"
#include "toolkit/TvelLabel.h"

#include "platform/dataset/NumberFormat.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

TveldbGridFooter::TveldbGridFooter(QWidget *parent) : TvelPanel(parent)
{
    resize(width(), 21);
    // Hidden but still in use: Arrange copies its text style, shade and shadow position to each
    // total label.
    captionLabel()->hide();
}

TveldbGridFooter::~TveldbGridFooter()
{
    // m_grid is a QPointer, so it reads as null if the grid was destroyed first. The footer check
    // keeps a grid that has since been given another footer from losing it.
    if (m_grid && m_grid->_Footer() == this)
        m_grid->Set_Footer(nullptr);
}

TveldbGrid *TveldbGridFooter::DbGrid() const
{
    return m_grid;
}

// Binding only wires the signals; labels appear once BuildColumns or CalcColumnsTotal runs. Null
// unbinds, after which Arrange and CalcColumnsTotal return early.
void TveldbGridFooter::setDbGrid(TveldbGrid *grid)
{
    if (m_grid)
        m_grid->horizontalHeader()->disconnect(this);
    m_grid = grid;
    if (!grid)
        return;
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &TveldbGridFooter::Arrange);
    connect(header, &QHeaderView::sectionMoved, this, &TveldbGridFooter::Arrange);
    connect(header, &QHeaderView::geometriesChanged, this, &TveldbGridFooter::Arrange);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TveldbGridFooter::Arrange);
}

void TveldbGridFooter::Set_Separtor(bool on)
{
    m_separator = on;
    Arrange();
}

void TveldbGridFooter::BuildColumns()
{
    for (TvelLabel *label : m_labels)
        delete label;
    for (QFrame *line : m_lines)
        delete line;
    m_labels.clear();
    m_lines.clear();
    if (!m_grid)
        return;
    for (int i = 0; i < m_grid->ColumnCount(); ++i) {
        auto *label = new TvelLabel(this);
        label->setTransparent(true);
        label->show();
        m_labels.push_back(label);
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        m_lines.push_back(line);
    }
    Arrange();
}

void TveldbGridFooter::MoveColumn(int fromIndex, int toIndex)
{
    const int count = labelCount();
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count)
        return;
    auto move = [&](auto &items) {
        // toIndex is the final position, counted after the removal: moving 0 to 2 turns A B C D
        // into B C A D.
        auto item = items[fromIndex];
        items.erase(items.begin() + fromIndex);
        items.insert(items.begin() + toIndex, item);
    };
    move(m_labels);
    move(m_lines);
    Arrange();
}

void TveldbGridFooter::CalcColumnsTotal()
{
    ClientDataSet *ds = m_grid ? m_grid->DataSet() : nullptr;
    if (!ds || ds->State() != DataSetState::Browse)
        return;
    if (int(m_labels.size()) != m_grid->ColumnCount())
        BuildColumns();
    for (int i = 0; i < m_grid->ColumnCount(); ++i) {
        const GridColumn &column = m_grid->Columns(i);
        if (!column.TotalValue)
            continue;
        Field *field = ds->FindField(column.FieldName);
        if (!field) {
            // Clears the text so that a total from an earlier run does not linger.
            m_labels[i]->setText(QString());
            continue;
        }
        const double total = m_grid->ColumnTotal(i);
        // A money column's total shows its halalas as the column does.
        QString picture = GridEngine::isNumericType(field->DataType()) ? field->DisplayFormat() : QString();
        if (picture.isEmpty() && field->DataType() == FieldType::Currency)
            picture = NumberFormat::MoneyPicture();
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
        m_labels[i]->setText(picture.isEmpty() ? QString::number(total, 'g', 15)
                                               : NumberFormat::formatFloat(picture, total));
    }
    Arrange();
    emit totalsCalculated();
}

void TveldbGridFooter::Arrange()
{
    if (!m_grid)
        return;
    // The grid's x and y are relative to its parent, so they fit the footer only when both share
    // that parent.
    if (parentWidget() == m_grid->parentWidget())
        setGeometry(m_grid->x(), m_grid->y() + m_grid->height(), m_grid->width(), height());
    QHeaderView *header = m_grid->horizontalHeader();
    const bool rtl = m_grid->RightToLeft();
    // Bounded by both counts, since a header signal can arrive before the labels are rebuilt for a
    // changed column set.
    for (int i = 0; i < int(m_labels.size()) && i < m_grid->ColumnCount(); ++i) {
        const GridColumn &column = m_grid->Columns(i);
        TvelLabel *label = m_labels[i];
        const bool shown = !m_grid->isColumnHidden(i);
        label->setVisible(shown);
        m_lines[i]->setVisible(shown && m_separator);
        if (!shown)
            continue;
        // The viewport position already includes scrolling; going through global coordinates makes
        // it valid in the footer, whatever its parent.
        const QPoint at = mapFromGlobal(header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(i), 0)));
        const int width = header->sectionSize(i);
        // For a column at x 100 and 80 wide, the label starts at 101 and is 76 wide, while the
        // line starts at 98 and is 4 wide, across the column's left edge.
        label->setGeometry(at.x() + 1, 0, std::max(width - 4, 0), height());
        m_lines[i]->setGeometry(at.x() + 1 - 3, 0, m_separator ? 4 : 0, height());
        TextAlignment align = rtl ? column.Align_a : column.Align_e;
        if (rtl && align != TextAlignment::Center)
            align = align == TextAlignment::LeftJustify ? TextAlignment::RightJustify : TextAlignment::LeftJustify;
        Qt::Alignment flags = align == TextAlignment::Center         ? Qt::AlignHCenter
                              : align == TextAlignment::RightJustify ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
        // Left and right were already swapped above for right-to-left grids; AlignAbsolute stops
        // Qt from mirroring them a second time.
        label->setAlignment(flags | Qt::AlignAbsolute | Qt::AlignVCenter);
        label->setFont(rtl ? column.Font_a : column.Font_e);
        // The totals are written in the footer's own text style.
        label->setTextStyle(captionLabel()->TextStyle());
        label->setTextShade(captionLabel()->TextShade());
        label->setTextShadowPos(captionLabel()->TextShadowPos());
    }
}
