// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Name resolution under the fetch's deadline, against a name server that
// never answers. The test process moves into a network and mount namespace
// of its own (it must run as root): only the loopback interface, and a
// resolv.conf whose name server is a UDP socket of this test that takes the
// queries and answers none, with resolver options that would wait 90 s.
#include "http/http_client.h"
#include "http/proxy_params.h"
#include "runtime/errors.h"

#include <QElapsedTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace pelmik;

Q_DECLARE_METATYPE(ProxyParams)

namespace
{

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

bool writeFile(const QByteArray &path, const QByteArray &text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return ::close(fd) == 0 && written;
}

// Lays a file of the given text over a system file, seen in this mount
// namespace only.
QString overlay(const QByteArray &folder, const char *target, const QByteArray &text)
{
    const QByteArray source = folder + '/' + QByteArray(std::strrchr(target, '/') + 1);
    if (!writeFile(source, text))
        return systemError("write");
    if (::mount(source.constData(), target, nullptr, MS_BIND, nullptr) != 0)
        return systemError(target);
    return {};
}

struct PrivateNetwork {
    QString error; // why the namespace could not be set up; empty when it is
    int nameServer = -1;
};

// Must run before the process has a second thread: unsharing the mount
// namespace also unshares the file-system attributes, which the kernel
// refuses to a process with more than one thread.
PrivateNetwork enterPrivateNetwork(const QByteArray &folder)
{
    PrivateNetwork net;
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
        net.error = systemError("unshare (the test needs root)");
        return net;
    }
    // Mounts made from here on stay in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        net.error = systemError("mount private");
        return net;
    }
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq lo{};
    std::strcpy(lo.ifr_name, "lo");
    if (::ioctl(s, SIOCGIFFLAGS, &lo) != 0) {
        net.error = systemError("SIOCGIFFLAGS");
        return net;
    }
    lo.ifr_flags |= IFF_UP;
    if (::ioctl(s, SIOCSIFFLAGS, &lo) != 0) {
        net.error = systemError("SIOCSIFFLAGS");
        return net;
    }
    ::close(s);

    // Bound, so no "port unreachable" tells the resolver to stop; never read.
    net.nameServer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(net.nameServer, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) {
        net.error = systemError("bind 127.0.0.1:53");
        return net;
    }
    for (const QString &e : {overlay(folder, "/etc/resolv.conf",
                                     "nameserver 127.0.0.1\noptions timeout:30 attempts:3\n"),
                             overlay(folder, "/etc/nsswitch.conf", "hosts: files dns\n"),
                             overlay(folder, "/etc/hosts", "127.0.0.1 localhost\n")}) {
        if (!e.isEmpty()) {
            net.error = e;
            return net;
        }
    }
    return net;
}

ProxyParams proxyAt(const QByteArray &server, qint32 port)
{
    ProxyParams p;
    p.ProxyServer = server;
    p.ProxyPort = port;
    return p;
}

} // namespace

class TestNameResolution : public QObject
{
    Q_OBJECT
public:
    explicit TestNameResolution(PrivateNetwork net) : m_net(std::move(net)) {}

private slots:
    void initTestCase();
    void silentNameServer_data();
    void silentNameServer();

private:
    PrivateNetwork m_net;
};

void TestNameResolution::initTestCase()
{
    QVERIFY2(m_net.error.isEmpty(), qPrintable(m_net.error));
}

void TestNameResolution::silentNameServer_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<ProxyParams>("proxy");

    QTest::newRow("proxy given by name")
        << QByteArray("http://search.fake/q") << proxyAt("proxy.silent.test", 3128);
    QTest::newRow("search host, direct")
        << QByteArray("http://search.silent.test/q") << ProxyParams();
}

// The fetch fails at its deadline like any other wait; the lookup it gave
// up on may go on in the background.
void TestNameResolution::silentNameServer()
{
    QFETCH(QByteArray, url);
    QFETCH(ProxyParams, proxy);

    HttpClient client;
    client.setFetchDeadline(2000);
    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        client.get(url, proxy);
    } catch (const Exception &e) {
        error = e.message();
    }
    const qint64 took = clock.elapsed();
    QCOMPARE(error, QStringLiteral("Socket Error # 10060\r\nConnection timed out."));
    QVERIFY2(took >= 1990 && took < 2500, qPrintable(QString::number(took)));
    // The question reached the silent server: it was the lookup that waited.
    char query[512];
    QVERIFY(::recv(m_net.nameServer, query, sizeof query, 0) > 0);
    while (::recv(m_net.nameServer, query, sizeof query, 0) > 0) {
    }
}

int main(int argc, char **argv)
{
    char folder[] = "/tmp/pelmik-resolv-XXXXXX";
    if (!::mkdtemp(folder))
        return 2;
    const PrivateNetwork net = enterPrivateNetwork(folder);
    QCoreApplication app(argc, argv);
    TestNameResolution test(net);
    const int result = QTest::qExec(&test, argc, argv);
    // The overlays were mounted in this process's namespace only and go
    // with it; their files are ours to remove.
    QDir(QString::fromLocal8Bit(folder)).removeRecursively();
    return result;
}

#include "tst_name_resolution.moc"
