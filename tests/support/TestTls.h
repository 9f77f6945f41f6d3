// TLS of the test servers: one certificate and key per test program, made at
// first use, which the shared fixtures' servers serve. Making it also puts
// its fingerprint in the environment (remote::FingerprintVariable), so every
// client of the program trusts that server as a headless client of a site
// trusts its own.
#pragma once

#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/TlsIdentity.h"
#include "platform/remote/TlsStream.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testsupport {

// A new identity for this machine's loopback names; aborts the program
// when the library cannot make one (no test could run without it).
inline remote::TlsIdentity MakeTestIdentity()
{
    remote::TlsIdentity identity;
    QString error;
    if (!remote::makeSelfSignedIdentity({QStringLiteral("localhost")}, {QStringLiteral("127.0.0.1")}, &identity,
                                        &error)) {
        std::fprintf(stderr, "test certificate: %s\n", qPrintable(error));
        std::abort();
    }
    return identity;
}

inline const remote::TlsIdentity &TestIdentity()
{
    static const remote::TlsIdentity identity = [] {
        remote::TlsIdentity made = MakeTestIdentity();
        qputenv(remote::FingerprintVariable, remote::certificateFingerprint(made.certificatePem).toLatin1());
        return made;
    }();
    return identity;
}

inline std::shared_ptr<const remote::TlsServerContext> TestTlsContext()
{
    static const std::shared_ptr<const remote::TlsServerContext> context = [] {
        QString error;
        auto made = remote::TlsServerContext::make(TestIdentity(), &error);
        if (!made) {
            std::fprintf(stderr, "test TLS context: %s\n", qPrintable(error));
            std::abort();
        }
        return made;
    }();
    return context;
}

// The fingerprint of the test certificate.
inline QString TestTlsFingerprint()
{
    return remote::certificateFingerprint(TestIdentity().certificatePem);
}

// `options` with TLS on, serving the test certificate.
inline remote::ServerOptions TlsOptions(remote::ServerOptions options = {})
{
    options.tls = TestTlsContext();
    return options;
}

} // namespace testsupport
