// The T-SQL dialect: turns the statements the system sends into SQLite SQL or
// into commands the connection carries out (see SqlTranslator.h).
#pragma once

#include "SqlTranslator.h"

#include <memory>

namespace sql {

class TsqlTranslator : public SqlTranslator
{
public:
    SqlTranslation translate(const QString &text, const SqlCatalog &catalog) const override;
};

// The translator connections start with (shared, stateless).
std::shared_ptr<const SqlTranslator> defaultTranslator();

} // namespace sql
