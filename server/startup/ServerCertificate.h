// The server's TLS certificate and key: the two files section TLS of the
// settings names (keys Certificate and Key; server.crt and server.key beside
// the settings when it names none), made by the server when neither exists
// (a new key pair and a self-signed certificate for this machine's names and
// addresses), and the choice whether plain connections are served too (key
// AllowPlain, 0 by default). A site may put a certificate and key from its
// own authority in their place.
#pragma once

#include "platform/remote/TlsIdentity.h"

#include <QString>

namespace ServerCertificate {

struct Settings
{
    QString certificateFile;
    QString keyFile;
    bool allowPlain = false;
};

// Section TLS of the settings file, the file names made absolute against the home folder.
Settings Read();

// How much of the identity Ensure checks.
enum class Check {
    // That the certificate and the key can be read and go together.
    Whole,
    // That the files can be read: the TLS context made of them
    // (remote::TlsServerContext::make) decodes them anyway, and refuses a
    // pair that does not go together.
    FilesOnly,
};

// Reads the identity of `settings`, first making and writing one when
// neither file exists (*made then true); the key file is kept readable by
// its owner only. False and *error when only one of the files exists, when
// one cannot be read or written, or (Check::Whole) when they do not belong
// together.
bool Ensure(const Settings &settings, remote::TlsIdentity *identity, bool *made, QString *error,
            Check check = Check::Whole);

} // namespace ServerCertificate
