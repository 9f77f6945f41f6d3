// "HalvoranSvr --home DIR --fingerprint": prints on standard output the
// SHA-256 fingerprint of the certificate the server shows its clients, the
// one a workstation's first connection asks the user to compare. The
// certificate is made as the server's first start makes it when neither of
// its files exists yet, so the fingerprint can be handed out before the
// server first runs. Exit status 0, or 1 with the reason on standard error.
#pragma once

#include <QStringList>

class QTextStream;

// True when the arguments ask for the fingerprint.
bool IsFingerprintCommand(const QStringList &arguments);

// Prints the fingerprint of the server home's certificate (ProgramHome set).
int RunFingerprintCommand(QTextStream &output, QTextStream &errors);
