// The filter and SQL text of report 410, the patients of contracted
// companies, without a window: all contracts' patients, one contract's, or
// those of one class of it.
#pragma once

#include <QString>

namespace Rep410 {

struct Inputs
{
    QString companyCode; // the company list's code, blank when none is chosen
    QString classCode; // the class list's code
};

// "(Customer_Contracts.Contract_id > 0)" without a company; the company's
// and, when one is chosen, the class's condition otherwise.
QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep410
