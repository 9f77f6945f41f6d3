// The guard on the security tables (secUsers, secUsersList) for the SQL a
// client sends: provider texts and updates, statements and lookups. Outside
// the security methods' own statements no one reads or updates a stored
// password (the column User_pass reads as NULL, so "Select *" still works;
// SetUserPassword sets a password), and only a user bound with the right to
// edit users (edit permissions or add users) may write, drop or alter the two
// tables, create or drop their indexes and triggers, create a view that
// names them, create a trigger anywhere (a trigger could write them later in
// another user's statement) or create a database. No table, view or
// temporary object may take the name of a security table, so nothing can
// stand in for them in the login's own statements.
//
// The same guard puts the write rule (WriteRule, over the table-to-writer
// map TableWriters) on every statement a client's SQL makes, that is every
// statement outside the server's own methods (remote::Statements).
#pragma once

#include "platform/sql/SqlConnection.h"

#include <memory>

namespace remote {
class Session;
class ServerClassRegistry;
} // namespace remote

class SecurityTableGuard : public sql::AccessGuard
{
public:
    explicit SecurityTableGuard(std::weak_ptr<const remote::Session> session) : m_session(std::move(session)) {}

    // Puts the guard on every session's connection of the registry's server.
    static void InstallOn(remote::ServerClassRegistry &registry);
    // The rule itself, for a user who may or may not edit users.
    static sql::AccessVerdict Rule(const sql::TableAccess &access, bool mayEditUsers, QString *why);

    sql::AccessVerdict check(const sql::TableAccess &access, QString *why) const override;
    int rulesKey() const override;

private:
    bool mayEditUsers() const;
    sql::AccessVerdict judgeWrite(const sql::TableAccess &access, QString *why) const;

    std::weak_ptr<const remote::Session> m_session;
};
