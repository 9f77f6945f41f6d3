// The client-side filter text: comparisons of a field with a literal
// ("Bill_type = 2", "NameE Like 'ab%'", "Total <> 0"), joined with And and
// Or, grouped in brackets, negated with Not. Texts compare without regard to
// letter case; Like takes "%" for any run and "_" for one character.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class ClientDataSet;

class FilterExpression
{
public:
    // Raises DatabaseError for a malformed text or an unknown field.
    FilterExpression(const QString &text, const ClientDataSet &dataSet);
    ~FilterExpression();
    // Evaluated on the dataset's active record.
    bool accepts() const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};
