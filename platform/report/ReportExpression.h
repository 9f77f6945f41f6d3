// Expressions of report templates. Grammar, loosest first:
//   or  ->  and { "or" and }        and -> not { "and" not }       not -> ["not"] cmp
//   cmp ->  sum [ ("=" | "<>" | "<" | ">" | "<=" | ">=") sum ]
//   sum ->  prod { ("+" | "-") prod }   prod -> unary { ("*" | "/") unary }
//   unary -> ["-"] primary
//   primary -> number | 'text' ('' inside is a quote) | true | false | null
//            | dataset.Field | dataset."Field" | Name | Function(args) | ( or )
// Names are report variables and the engine's own values (Page, TotalPages,
// Line, Date, Time). Functions: IIF(c, a, b) (only the chosen branch is
// evaluated), SUM(x) and COUNT() over the rows of the band's group, page or
// report, FORMATFLOAT('#,##0.00', x), FORMATDATE('dd/mm/yyyy', d).
// Keywords and function names are case-insensitive.
#pragma once

#include "ReportValue.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What an expression can see while it is evaluated.
class ExpressionScope
{
public:
    virtual ~ExpressionScope() = default;
    virtual std::optional<ReportValue> field(const QString &dataset, const QString &field, QString &error) const = 0;
    virtual std::optional<ReportValue> name(const QString &name, QString &error) const = 0;
    // Evaluates an aggregate's argument in the scope of one row.
    using RowValue = std::function<std::optional<ReportValue>(const ExpressionScope &row, QString &error)>;
    // SUM of `argument` (or COUNT when `isSum` is false) over the scope's current rows.
    virtual std::optional<ReportValue> aggregate(bool isSum, const RowValue &argument, QString &error) const = 0;
};

class ReportExpression
{
public:
    struct Node;

    ~ReportExpression();
    // Parses `text`; null with `error` set when it is not a valid expression.
    static std::shared_ptr<const ReportExpression> parse(const QString &text, QString &error);

    // Value of the expression; nullopt with `error` set when evaluation fails.
    std::optional<ReportValue> evaluate(const ExpressionScope &scope, QString &error) const;
    const QString &text() const { return m_text; }
    // True when the expression contains SUM or COUNT.
    bool hasAggregate() const;

    // The text as a quoted expression literal: 'it''s' for it's.
    static QString quoted(const QString &text);

private:
    ReportExpression() = default;
    QString m_text;
    std::unique_ptr<Node> m_root;
};
