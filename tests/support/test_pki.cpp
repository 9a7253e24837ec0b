// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/test_pki.h"

#include <QDir>
#include <QFile>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace pelmik
{

namespace
{

// Makes two certificate authorities with OpenSSL when a TestPki is built, and issues server
// certificates with fresh P-256 keys from them as PEM text. issue() turns the kind into a signer
// and a validity period, and makeCertificate() fills in the certificate and signs it last. All
// certificates draw their serial numbers from one counter. The CA file lives in a temporary folder
// that goes with the object, so the TestPki must outlive whatever still has to read it.
struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509 *x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Turns a failed OpenSSL or file step into an exception; Key and Cert free what they hold on the
// way out.
void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EC key");
    return key;
}

void addExtension(X509 *cert, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // "hash" is computed from the certificate's own public key and "keyid" is taken from the
    // issuer's key identifier, so the key must be set, and the issuer complete, before this runs.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    check(ext != nullptr, "extension");
    // The certificate takes a copy, so ext is still ours to free; -1 appends it at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for key, named cn, signed by issuerKey (itself when null),
// valid from notBefore to notAfter seconds from now.
Cert makeCertificate(EVP_PKEY *key, const QByteArray &cn, X509 *issuer, EVP_PKEY *issuerKey,
                     bool isCa, const QByteArray &altNames, long serial, long notBefore,
                     long notAfter)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfter);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Pelmik tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    X509 *signer = issuer ? issuer : cert.get();
    // Copies the signer's subject, which for a self-signed certificate is the name just filled in
    // above, so the subject must come first.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    addExtension(cert.get(), signer, NID_basic_constraints, isCa ? "critical,CA:TRUE" : "CA:FALSE");
    addExtension(cert.get(), signer, NID_key_usage,
                 isCa ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (issuer)
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (!isCa) {
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        if (!altNames.isEmpty())
            addExtension(cert.get(), signer, NID_subject_alt_name, altNames);
    }
    // The signature covers everything set above, so any later change would break it. X509_sign
    // returns the signature's size, or 0 when it fails.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return cert;
}

QByteArray pem(X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own memory and has no closing zero, so it is copied by size
    // before the BIO is freed.
    QByteArray out(data, size);
    BIO_free(bio);
    return out;
}

QByteArray pem(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // With no cipher given, the key is written unencrypted and needs no password to load.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, size);
    BIO_free(bio);
    return out;
}

constexpr long Day = 24 * 3600;

} // namespace

// Defined here so that the header needs no OpenSSL types.
struct TestPki::Authority {
    Key key;
    Cert cert;
};

TestPki::TestPki()
{
    check(m_dir.isValid(), "temporary folder");
    const auto authority = [this](const QByteArray &cn) {
        auto a = std::make_unique<Authority>();
        a->key = newKey();
        // Null issuer and key make the authority sign itself. The trusted one gets serial 1 and
        // the other 2, so the first issued certificate gets 3.
        a->cert = makeCertificate(a->key.get(), cn, nullptr, nullptr, true, {}, m_serial++, -Day,
                                  30 * Day);
        return a;
    };
    m_ca = authority("Pelmik Test CA");
    m_otherCa = authority("Pelmik Untrusted CA");
    QFile file(caFile());
    check(file.open(QIODevice::WriteOnly) && file.write(caCertificate()) > 0, "CA file");
    // Stays empty; trustOnlyTestCa() points SSL_CERT_DIR at it so that the system's folder is not
    // used.
    QDir(m_dir.path()).mkdir(QStringLiteral("no-certs"));
}

// Defaulted here, where Authority is complete, because unique_ptr must see the whole type to
// delete it.
TestPki::~TestPki() = default;

QByteArray TestPki::caCertificate() const
{
    return pem(m_ca->cert.get());
}

QString TestPki::caFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

void TestPki::trustOnlyTestCa() const
{
    qputenv("SSL_CERT_FILE", QFile::encodeName(caFile()));
    qputenv("SSL_CERT_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("no-certs"))));
}

TlsIdentity TestPki::issue(const QList<QByteArray> &dnsNames, const QList<QByteArray> &addresses,
                           Kind kind)
{
    QList<QByteArray> alt;
    for (const QByteArray &n : dnsNames)
        alt << "DNS:" + n;
    for (const QByteArray &a : addresses)
        alt << "IP:" + a;
    // The first DNS name, else the first address, else "server".
    const QByteArray cn = dnsNames.value(0, addresses.value(0, "server"));
    Key key = newKey();
    const Authority *by = kind == UntrustedCa ? m_otherCa.get() : m_ca.get();
    const bool self = kind == SelfSigned;
    // An expired certificate ran from three days ago to one day ago; the others began yesterday
    // and have 30 days left.
    const long from = kind == Expired ? -3 * Day : -Day;
    const long to = kind == Expired ? -Day : 30 * Day;
    Cert cert =
        makeCertificate(key.get(), cn, self ? nullptr : by->cert.get(),
                        self ? nullptr : by->key.get(), false, alt.join(','), m_serial++, from, to);
    return {pem(cert.get()), pem(key.get())};
}

} // namespace pelmik
