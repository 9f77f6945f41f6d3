// A database made from the system's own table, seed-row and routine scripts,
// built once per test program and copied for each test.
#pragma once

#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <QString>
#include <memory>

namespace sqltest {

// The three scripts joined, with their comments removed as the creation batch does.
QString schemaScript();
// A fresh copy of the schema database in `home`; fails the test when it cannot be made.
std::unique_ptr<sql::SqlConnection> openSchemaDatabase(const testsupport::TempHome &home, QString *error);

} // namespace sqltest
