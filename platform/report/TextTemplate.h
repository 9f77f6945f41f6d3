// The text of a report object: literal text with expressions in square
// brackets, "Total: [SUM(db.Amount)]". A text is compiled once and expanded for
// every band it prints in; each expression's value goes through the object's
// display format. "[[" stands for a literal "[".
#pragma once

#include "ReportExpression.h"

#include <QString>
#include <memory>
#include <vector>

namespace ReportFormat {
class Pattern;
}

class TextTemplate
{
public:
    TextTemplate() = default;
    // Compiles `text`; false with `error` set when an expression is malformed
    // or a bracket is not closed.
    bool compile(const QString &text, QString &error);
    // The expanded text; false with `error` set when an expression fails.
    // When the text is one expression and nothing else, `only` (if given)
    // receives its value; otherwise it is left empty.
    bool expand(const ExpressionScope &scope, const QString &format, QString &out, QString &error,
                std::optional<ReportValue> *only = nullptr) const;
    // The same with the display format read already.
    bool expand(const ExpressionScope &scope, const ReportFormat::Pattern &format, QString &out, QString &error,
                std::optional<ReportValue> *only = nullptr) const;
    // The expression when the text is one expression and nothing else; null otherwise.
    const ReportExpression *single() const
    {
        return m_parts.size() == 1 && m_parts.front().expr ? m_parts.front().expr.get() : nullptr;
    }
    // What expand() says when `expr`, a part of the text, fails with `error`.
    static QString failure(const ReportExpression &expr, const QString &error);
    bool hasAggregate() const;
    bool isEmpty() const { return m_parts.empty(); }
    bool isConstant() const;

private:
    struct Part
    {
        QString literal;
        std::shared_ptr<const ReportExpression> expr;
    };
    std::vector<Part> m_parts;
};
