// A database made from the system's own table, seed-row and routine scripts,
// built once per test program and copied for each test.
#pragma once

#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace sqltest {

// The three scripts joined, with their comments removed as the creation batch does.
QString schemaScript();
// A fresh copy of the schema database in `home`; fails the test when it cannot be made.
std::unique_ptr<sql::SqlConnection> openSchemaDatabase(const testsupport::TempHome &home, QString *error);

// A test on a fresh schema database; run() runs a batch and fails the test,
// showing the SQLite text, when it fails.
class SchemaTest : public ::testing::Test
{
protected:
    void SetUp() override;
    sql::SqlResult run(const QString &tsql);

    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> db;
};

} // namespace sqltest
