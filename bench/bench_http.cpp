// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// 2,000 sequential fetches of a 100 KB page over one kept connection from a
// local server: our client against curl fetching the same addresses in one
// invocation (which reuses its connection too), over plain HTTP and over
// TLS (a certificate of a throwaway CA that both clients are told to
// trust). Goal: our rate >= curl's.
#include "http/http_client.h"
#include "loopback_listener.h"
#include "runtime/errors.h"
#include "support/test_pki.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pelmik;

namespace
{

constexpr int Fetches = 2000;
constexpr int PageSize = 100 * 1024;

// The server's side of TLS with one certificate, for every connection.
SSL_CTX *serverContext(const TlsIdentity &identity)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    BIO *cert = BIO_new_mem_buf(identity.certificate.constData(), int(identity.certificate.size()));
    BIO *key = BIO_new_mem_buf(identity.key.constData(), int(identity.key.size()));
    X509 *x = PEM_read_bio_X509(cert, nullptr, nullptr, nullptr);
    EVP_PKEY *k = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    if (!ctx || !x || !k || SSL_CTX_use_certificate(ctx, x) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, k) != 1) {
        std::fprintf(stderr, "server TLS set-up failed\n");
        std::exit(1);
    }
    X509_free(x);
    EVP_PKEY_free(k);
    BIO_free(cert);
    BIO_free(key);
    return ctx;
}

// Answers every request head on every connection with the same page, keeping
// the connection open; one thread per connection. With a TLS context, every
// connection is TLS.
class PageServer
{
public:
    explicit PageServer(SSL_CTX *tls = nullptr) : m_tls(tls)
    {
        QByteArray page(PageSize, 'p');
        page.replace(0, 6, "hghltd");
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                   QByteArray::number(page.size()) + "\r\n\r\n" + page;
        m_fd = listenOnLoopback(&m_port, "bench server");
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~PageServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_acceptor.join();
        for (std::thread &t : m_workers)
            t.join();
    }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            ++m_connections;
            m_workers.emplace_back([this, c] { serve(c); });
        }
    }
    bool sendAnswer(int c, SSL *ssl) const
    {
        qsizetype done = 0;
        while (done < m_answer.size()) {
            const char *from = m_answer.constData() + done;
            const size_t size = size_t(m_answer.size() - done);
            const ssize_t w =
                ssl ? SSL_write(ssl, from, int(size)) : ::send(c, from, size, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }
    void serve(int c)
    {
        const int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        SSL *ssl = nullptr;
        if (m_tls) {
            ssl = SSL_new(m_tls);
            SSL_set_fd(ssl, c);
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                ::close(c);
                return;
            }
        }
        QByteArray pending;
        char buf[16384];
        bool open = true;
        while (open) {
            const ssize_t n = ssl ? SSL_read(ssl, buf, sizeof buf) : ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            pending.append(buf, n);
            qsizetype end;
            while (open && (end = pending.indexOf("\r\n\r\n")) >= 0) {
                pending.remove(0, end + 4);
                open = sendAnswer(c, ssl);
            }
        }
        SSL_free(ssl);
        ::close(c);
    }

    SSL_CTX *m_tls;
    QByteArray m_answer;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

QByteArray address(const QByteArray &origin, int i)
{
    return origin + "/yandsearch?text=" + QByteArray::number(i);
}

// Our client and then curl, each fetching every address once from server;
// false when either fails.
bool compare(const char *what, const PageServer &server, const QByteArray &origin,
             const QStringList &curlOptions)
{
    HttpClient client;
    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    try {
        for (int i = 0; i < Fetches; ++i)
            bytes += client.get(address(origin, i)).size();
    } catch (const Exception &e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
        return false;
    }
    const double oursSeconds = double(timer.nsecsElapsed()) / 1e9;
    const int ourConnections = server.connections();
    if (bytes != qint64(Fetches) * PageSize) {
        std::fprintf(stderr, "wrong byte count %lld\n", static_cast<long long>(bytes));
        return false;
    }

    // curl, one invocation for all addresses.
    QTemporaryDir dir;
    QFile config(dir.filePath("urls.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < Fetches; ++i)
        config.write("url = \"" + address(origin, i) + "\"\noutput = \"/dev/null\"\n");
    config.close();
    QProcess curl;
    timer.restart();
    curl.start("curl", QStringList{"-s", "--config", config.fileName()} + curlOptions);
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return false;
    }
    const double curlSeconds = double(timer.nsecsElapsed()) / 1e9;

    const double oursRate = Fetches / oursSeconds;
    const double curlRate = Fetches / curlSeconds;
    std::printf("%s: %d x %d bytes over one kept connection (ours used %d)\n", what, Fetches,
                PageSize, ourConnections);
    std::printf("  ours: %.0f fetches/s (%.3f s)\n", oursRate, oursSeconds);
    std::printf("  curl: %.0f fetches/s (%.3f s)\n", curlRate, curlSeconds);
    std::printf("  ratio ours/curl: %.2f (goal >= 1.0)\n", oursRate / curlRate);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The TLS server's writes to a client that has gone must not end it.
    std::signal(SIGPIPE, SIG_IGN);

    PageServer plain;
    if (!compare("HTTP", plain, "http://127.0.0.1:" + QByteArray::number(plain.port()), {}))
        return 1;

    TestPki pki;
    pki.trustOnlyTestCa();
    SSL_CTX *tls = serverContext(pki.issue({"localhost"}, {"127.0.0.1"}));
    {
        PageServer server(tls);
        if (!compare("HTTPS", server, "https://127.0.0.1:" + QByteArray::number(server.port()),
                     {"--cacert", pki.caFile()}))
            return 1;
    }
    SSL_CTX_free(tls);
    return 0;
}
