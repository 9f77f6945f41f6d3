// The state of one pass of the report engine and the scope its expressions
// are evaluated in: the current row of every dataset, the page number, the
// data rows printed so far (for SUM and COUNT) and the report's variables.
// Outside its data band a dataset stands on its first row.
#pragma once

#include "PreparedReport.h"
#include "ReportEngine.h"

#include <QHash>
#include <utility>
#include <vector>

class EngineState : public ExpressionScope
{
public:
    EngineState(const ReportTemplate &t, const ReportContext &c, bool finalPass, int totalPages);

    const ReportTemplate &tmpl;
    const ReportContext &ctx;
    const bool finalPass;
    const int totalPages;
    int pageNumber = 0;
    std::vector<PreparedPage> pages;
    // Every printed data row: its master row and its detail row (-1 without details).
    std::vector<std::pair<int, int>> emitted;
    // SUM and COUNT run over emitted[aggregateFrom ..].
    size_t aggregateFrom = 0;
    QString errorText;

    bool fail(const QString &message);
    const ReportDataSource *source(const QString &name) const;
    // Moves `dataset` to `row`, telling the row callback when `notify` is set.
    void setRow(const QString &dataset, int row, bool notify = true);
    // The row `dataset` stands on (0 before the report moved it).
    int currentRow(const QString &dataset) const { return m_rows[spelling(dataset).slot].second; }

    std::optional<ReportValue> field(const QString &dataset, const QString &field, QString &error) const override;
    std::optional<ReportValue> name(const QString &name, QString &error) const override;
    std::optional<ReportValue> aggregate(bool isSum, const RowValue &argument, QString &error) const override;

private:
    std::optional<ReportValue> variable(const QString &name, QString &error) const;
    // Where in m_rows the dataset named `lowerName` keeps its row (added on row 0 when new).
    size_t rowSlot(const QString &lowerName) const;
    // A dataset's name as the template spells it, with its row's slot and
    // its source, found once per spelling: the rows move for every printed
    // row, and the templates name a handful of datasets.
    struct Spelling
    {
        QString name;
        size_t slot = 0;
        const ReportDataSource *source = nullptr;
    };
    const Spelling &spelling(const QString &dataset) const;

    // Where a field named in an expression is read: its dataset, column and
    // the key of the dataset's current row; looked up once per spelling.
    struct FieldSlot
    {
        const ReportDataSource *source = nullptr;
        int index = -1;
        size_t rowSlot = 0; // in m_rows
        QString datasetName; // the strings the slot was found for by address
        QString fieldName;
    };

    // The row each dataset stands on, by its name in lower case: a handful
    // of datasets, read for every cell and total, so a short list by position.
    mutable std::vector<std::pair<QString, int>> m_rows;
    mutable std::vector<Spelling> m_spellings;
    mutable QHash<std::pair<QString, QString>, FieldSlot> m_fieldSlots;
    mutable QHash<const QString *, FieldSlot> m_slotsByName;
    mutable QHash<QString, std::shared_ptr<const ReportExpression>> m_variables;
    mutable int m_depth = 0;
};
