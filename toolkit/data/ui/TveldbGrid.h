// The Vel data grid: the data grid of the restore dialog, the user log and
// the teeth list. Besides the engine's columns it shades alternate rows, can
// show record numbers, keeps column widths in the program's ini file, hands
// dropped files to the form, switches the keyboard layout by column and ties
// a footer of totals under itself. A column without a field name in the
// grid's language keeps the field it had.
#pragma once

#include "toolkit/GridEngine.h"

#include <QPointer>

class QIODevice;
class QMimeData;
class TveldbGridFooter;

class TveldbGrid : public GridEngine
{
    Q_OBJECT
public:
    using DropFileEvent = std::function<void(TveldbGrid &sender, int count, const QString &fileNames)>;

    explicit TveldbGrid(QWidget *parent = nullptr);
    ~TveldbGrid() override;

    int _TitleHeight() const { return m_titleHeight; }
    void Set_TitleHeight(int height);
    bool _RowBiColor() const { return m_rowBiColor; }
    void Set_RowBiColor(bool on);
    bool _ViewRecordNo() const { return m_viewRecordNo; }
    void Set_ViewRecordNo(bool on);
    int _ViewRecNoWidth() const { return m_recNoWidth; }
    void Set_ViewRecNoWidth(int width);
    bool _SaveLayout() const { return m_saveLayout; }
    void Set_SaveLayout(bool on) { m_saveLayout = on; }

    TveldbGridFooter *_Footer() const;
    void Set_Footer(TveldbGridFooter *footer);
    // Marks a column for the footer's totals: refused (the error box, then a
    // silent abort) for a field that cannot be summed; ignored for a column
    // without a field, and for a numeric one while the grid has no footer.
    void SetTotalValue(int column, bool on);
    bool BusyCalc() const { return m_busyCalc; }
    // Recomputes the footer's totals unless a run is already under way.
    void RecalcFooter();

    // The derived colours of a column and its title by the column's position.
    static QColor defaultColumnColor(int column);
    static QColor defaultTitleColor(int column);

    // Column widths in the ini file, section "<form>.<grid>", keys "Column_<n>".
    QString LayoutSectionName() const;
    void LoadLayout();
    void SaveLayout();

    // Called when files are dropped: their count and names joined by "|".
    DropFileEvent _OnDropFile;
    // Hands dropped files to _OnDropFile as a drop from the shell does.
    void DropFiles(const QStringList &fileNames);
    // The local files of a drop, handed to DropFiles.
    void DropMimeData(const QMimeData &data);

    // The columns to and from a file or stream (a TColumnsWrapper). A file or
    // stream that cannot be read leaves the columns as they were; both show
    // the reason in an error box and answer false.
    bool SaveToFile(const QString &fileName);
    bool LoadFromFile(const QString &fileName);
    bool SaveToStream(QIODevice &device);
    bool LoadFromStream(QIODevice &device);
    GridColumnNames columnNames() const override { return GridColumnNames::Vel; }

    // The layout to return to after a column that switched it.
    QString KeyboardLayout() const { return m_keyboardLayout; }

protected:
    void applyBinding(GridColumn &column, bool rightToLeft) override;
    QColor cellColor(int column, int row) const override;
    QFont cellFont(const GridColumn &column) const override;
    // Cell texts break into lines at ";" and "|", from the cell's top.
    void drawCellText(QPainter *painter, const QRect &rect, const QString &text,
                      TextAlignment alignment) const override;
    bool titleClicks() const override;
    void columnMoved(int fromIndex, int toIndex) override;
    void columnsReplaced() override;
    void initColumn(GridColumn &column) const override;
    void columnEntered(int column) override;
    void columnLeft(int column) override;
    void linkActiveChanged(bool active) override;
    void dataEvent(DataEvent event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void switchLayout(const QString &layoutName);

    QPointer<TveldbGridFooter> m_footer;
    int m_titleHeight = 0;
    bool m_rowBiColor = false;
    bool m_viewRecordNo = false;
    int m_recNoWidth = 48;
    bool m_saveLayout = false;
    bool m_busyCalc = false;
    QString m_keyboardLayout;
    QString m_layoutSection;
};
