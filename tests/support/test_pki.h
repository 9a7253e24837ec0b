// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A throwaway certificate authority and the server certificates the TLS
// tests need, made when a test starts and gone when it ends; nothing is
// kept in the repository or trusted outside the test.
//
//     TestPki pki;
//     pki.trustOnlyTestCa();                        // before the first fetch
//     TlsIdentity good = pki.issue({"localhost"}, {"127.0.0.1"});
//     TlsIdentity old = pki.issue({"localhost"}, {}, TestPki::Expired);
#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <memory>

namespace pelmik
{

// A server's certificate and private key, PEM.
struct TlsIdentity {
    QByteArray certificate;
    QByteArray key;
};

class TestPki
{
public:
    enum Kind {
        Valid,       // signed by the test CA, valid now
        Expired,     // signed by the test CA, ended yesterday
        SelfSigned,  // signed by its own key
        UntrustedCa, // signed by a second CA that nobody trusts
    };

    TestPki();
    ~TestPki();
    TestPki(const TestPki &) = delete;
    TestPki &operator=(const TestPki &) = delete;

    // A server certificate for these DNS names and IP addresses.
    TlsIdentity issue(const QList<QByteArray> &dnsNames, const QList<QByteArray> &addresses = {},
                      Kind kind = Valid);

    // The trusted CA's certificate, PEM, and the file that holds it.
    QByteArray caCertificate() const;
    QString caFile() const;

    // Points OpenSSL's SSL_CERT_FILE at the test CA and SSL_CERT_DIR at an
    // empty folder, so a client made after this trusts the test CA and
    // nothing else.
    void trustOnlyTestCa() const;

private:
    struct Authority;
    QTemporaryDir m_dir;
    std::unique_ptr<Authority> m_ca, m_otherCa;
    long m_serial = 1;
};

} // namespace pelmik
