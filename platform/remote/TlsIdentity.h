// The server's TLS identity: its certificate and private key in PEM text. A
// server with none makes one (a P-256 key and a certificate signed by that key
// for the machine's names and addresses, good for ten years); a site may put
// a certificate and key from its own authority in its place. Clients that do
// not check against an authority pin the certificate's SHA-256 fingerprint,
// which every side writes the same way: 32 bytes in upper-case hexadecimal,
// pairs joined by colons ("AB:12:...").
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace remote {

struct TlsIdentity
{
    QByteArray certificatePem; // the server's certificate, then any of its chain
    QByteArray keyPem;

    bool isEmpty() const { return certificatePem.isEmpty() || keyPem.isEmpty(); }
};

// A new key pair and a self-signed certificate naming `names` (host names;
// the first is its common name) and `addresses` (numeric text, "10.0.0.5",
// "::1"); false and *error when the library fails or an address is not one.
bool makeSelfSignedIdentity(const QStringList &names, const QStringList &addresses, TlsIdentity *identity,
                            QString *error);
// The names and addresses of this machine a certificate should carry: its
// host name (alone and in its domain), "localhost", and the addresses of
// its interfaces that are up, but for link-local ones (MachineNames.cpp).
void thisMachine(QStringList *names, QStringList *addresses);

// Reads the two files; false and *error when one is missing, unreadable or
// not PEM text of its kind, or when the key is not the certificate's.
bool readIdentity(const QString &certificateFile, const QString &keyFile, TlsIdentity *identity, QString *error);
// Writes the two files, the key readable and writable by its owner only
// (made so before any byte of it is written); false and *error otherwise.
bool writeIdentity(const TlsIdentity &identity, const QString &certificateFile, const QString &keyFile, QString *error);

// The fingerprint of the first certificate of `certificatePem`; empty when
// it holds none.
QString certificateFingerprint(const QByteArray &certificatePem);
// A fingerprint as given by a person or a program ("ab12...", "AB:12:...",
// with spaces): its 32 bytes, or empty when it is not one.
QByteArray fingerprintBytes(const QString &text);
// The 32 bytes of a fingerprint written the common way.
QString fingerprintText(const QByteArray &bytes);

} // namespace remote
