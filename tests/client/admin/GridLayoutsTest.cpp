// Per-user grid layouts against the real server: widths saved for the
// logged-in user come back on any later opening, a second save replaces them
// instead of adding rows, stored columns or grids the form no longer has are
// skipped, and another user's layout is neither read nor touched.
#include "AdminOnServer.h"

#include "client/core/SavingGrids_Form.h"
#include "toolkit/TqalDBGrid.h"

namespace {

// A laboratory screen with two grids of 5 and 3 columns.
class LabForm : public TSavingGridsForm
{
public:
    LabForm()
    {
        setObjectName(QStringLiteral("Lab_Analysis"));
        a = grid(QStringLiteral("GridTests"), 5);
        b = grid(QStringLiteral("GridResults"), 3);
    }
    TqalDBGrid *a, *b;

    QList<int> widths(const TqalDBGrid *g) const
    {
        QList<int> list;
        for (int i = 0; i < g->ColumnCount(); ++i)
            list << g->Columns(i).Width();
        return list;
    }
    void setWidths(TqalDBGrid *g, const QList<int> &list)
    {
        for (int i = 0; i < list.size(); ++i)
            g->Columns(i).SetWidth(list[i]);
        g->ColumnsChanged();
    }

private:
    TqalDBGrid *grid(const QString &name, int columns)
    {
        auto *g = new TqalDBGrid(this);
        g->setObjectName(name);
        for (int i = 0; i < columns; ++i)
            g->AddColumn().SetWidth(50 + i);
        g->ColumnsChanged();
        return g;
    }
};

class GridLayouts : public AdminOnServer
{
protected:
    int stored(int user) { return value(QStringLiteral("Select Count(*) From GridSettings Where User_ID = ?"), {user}).toInt(); }
};

} // namespace

TEST_F(GridLayouts, SavedWidthsComeBackForTheSameUserOnly)
{
    run(QStringLiteral("Insert Into GridSettings (User_ID, Form_name, Grid_name, Col_Index, Col_Width) "
                       "Values (3, 'Lab_Analysis', 'GridTests', 0, 222)"));
    {
        LabForm form;
        form.LoadGridSettings(); // user 2 has nothing stored: the designed widths stay
        EXPECT_EQ(form.widths(form.a), (QList<int>{50, 51, 52, 53, 54}));
        form.setWidths(form.a, {90, 91, 92, 93, 94});
        form.setWidths(form.b, {70, 71, 72});
        ASSERT_TRUE(form.SaveGridSettings()) << messages.lastText().toStdString();
    }
    EXPECT_EQ(stored(2), 8);
    {
        LabForm form;
        form.LoadGridSettings();
        EXPECT_EQ(form.widths(form.a), (QList<int>{90, 91, 92, 93, 94}));
        EXPECT_EQ(form.widths(form.b), (QList<int>{70, 71, 72}));
        form.setWidths(form.b, {70, 99, 72});
        ASSERT_TRUE(form.SaveGridSettings()) << messages.lastText().toStdString();
    }
    EXPECT_EQ(stored(2), 8);
    EXPECT_EQ(stored(3), 1);
    LabForm form;
    form.LoadGridSettings();
    EXPECT_EQ(form.widths(form.b), (QList<int>{70, 99, 72}));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(GridLayouts, StoredColumnsAndGridsTheFormNoLongerHasAreSkipped)
{
    const struct
    {
        const char *grid;
        int index, width;
    } rows[] = {{"GridTests", 1, 120}, {"GridTests", 9, 300}, {"GridGone", 0, 310}, {"GridResults", 2, 130}};
    for (const auto &r : rows)
        run(QStringLiteral("Insert Into GridSettings (User_ID, Form_name, Grid_name, Col_Index, Col_Width) "
                           "Values (2, 'Lab_Analysis', ?, ?, ?)"),
            {QString::fromLatin1(r.grid), r.index, r.width});
    LabForm form;
    form.LoadGridSettings();
    EXPECT_EQ(form.widths(form.a), (QList<int>{50, 120, 52, 53, 54}));
    EXPECT_EQ(form.widths(form.b), (QList<int>{50, 51, 130}));

    // Saving leaves exactly the form's own columns.
    ASSERT_TRUE(form.SaveGridSettings()) << messages.lastText().toStdString();
    EXPECT_EQ(stored(2), 8);
}

