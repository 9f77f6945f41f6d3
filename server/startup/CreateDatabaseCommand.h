// The headless way to make the server's database, for a machine without a
// display: "HalvoranSvr --home DIR --create-database NAME --admin-group GROUP
// --admin-user USER", with the password on the first line of standard input
// (and its confirmation on the second line, when given). It runs the same
// checks and the same creation as the setup wizard's "New Database" page,
// writes the wizard's messages to standard error and answers exit status 0 on
// success, 1 on failure. The server's certificate is made beside the settings
// with the database when there is none, and its fingerprint written after the
// wizard's message.
#pragma once

#include <QStringList>

class QTextStream;

// True when the arguments ask for the database creation.
bool IsCreateDatabaseCommand(const QStringList &arguments);

// Runs the creation for the server home `serverHome`.
int RunCreateDatabaseCommand(const QStringList &arguments, const QString &serverHome, QTextStream &input,
                             QTextStream &errors);
