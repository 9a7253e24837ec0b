// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cookie jar's rules: which cookies it takes, which it returns to which
// host and path, how they expire and what bounds it.
#include "http/cookie_jar.h"

#include <QtTest>

using namespace pelmik;

// Drives the cookie jar through its public calls and reads the outcome mostly from the Cookie
// header it would send. Single rules sit in a table: each row stores some headers in order into a
// fresh jar, then asks for one host and path, where an empty result means nothing may be sent.
// Expiry runs on a clock the test moves by hand, so nothing waits. The limits on count and the
// insertion of ready-made cookies have tests of their own.
class TestCookieJar : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void expiresAsTimeGoesOn();
    void capsOnCount();
    void insertKeepsPathExpiryAndSecure();
};

void TestCookieJar::rules_data()
{
    // Each set is "host path Set-Cookie value", or "host path Set-Cookie2:
    // value" for that header; the query is "host path".
    QTest::addColumn<QList<QByteArray>>("sets");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("expected");

    using L = QList<QByteArray>;
    QTest::newRow("host-only: same host")
        << L{"www.example.fake / a=1"} << QByteArray("www.example.fake /") << QByteArray("a=1");
    // Without a Domain attribute the cookie belongs to the exact host that set it, so even a host
    // below it gets nothing.
    QTest::newRow("host-only: not a subdomain")
        << L{"example.fake / a=1"} << QByteArray("www.example.fake /") << QByteArray();
    QTest::newRow("host without regard to case")
        << L{"WWW.Example.FAKE / a=1"} << QByteArray("www.example.FAKE /") << QByteArray("a=1");
    QTest::newRow("domain cookie: parent host")
        << L{"www.example.fake / a=1; Domain=example.fake"} << QByteArray("example.fake /")
        << QByteArray("a=1");
    QTest::newRow("domain cookie: sibling host")
        << L{"www.example.fake / a=1; Domain=.example.fake"} << QByteArray("img.example.fake /")
        << QByteArray("a=1");
    QTest::newRow("domain equal to the host")
        << L{"example.fake / a=1; Domain=EXAMPLE.fake"} << QByteArray("sub.example.fake /")
        << QByteArray("a=1");
    QTest::newRow("domain of another site refused")
        << L{"www.example.fake / a=1; Domain=other.fake"} << QByteArray("other.fake /")
        << QByteArray();
    // bexample.fake ends in the letters example.fake but not at a dot. A plain suffix test would
    // let one site set cookies for another.
    QTest::newRow("label trick refused") << L{"bexample.fake / a=1; Domain=example.fake"}
                                         << QByteArray("example.fake /") << QByteArray();
    QTest::newRow("label trick: not sent either")
        << L{"www.example.fake / a=1; Domain=example.fake"} << QByteArray("bexample.fake /")
        << QByteArray();
    // The query goes to the very host that set the cookie, so the empty answer shows that a cookie
    // with a bad Domain is dropped, not kept as host-only.
    QTest::newRow("double dot refused") << L{"www.example.fake / a=1; Domain=..example.fake"}
                                        << QByteArray("www.example.fake /") << QByteArray();
    QTest::newRow("top-level domain refused")
        << L{"www.example.fake / a=1; Domain=fake"} << QByteArray("other.fake /") << QByteArray();
    // co.uk has a dot, so counting labels would not be enough to refuse it; otherwise the cookie
    // would reach every shop under that suffix.
    QTest::newRow("public suffix refused")
        << L{"shop.co.uk / a=1; Domain=co.uk"} << QByteArray("other.co.uk /") << QByteArray();
    QTest::newRow("address as domain: the same address")
        << L{"127.0.0.1 / a=1; Domain=127.0.0.1"} << QByteArray("127.0.0.1 /") << QByteArray("a=1");
    QTest::newRow("address as domain: a part of it refused")
        << L{"127.0.0.1 / a=1; Domain=0.0.1"} << QByteArray("127.0.0.1 /") << QByteArray();
    // The new a takes the place of the old one and moves to the end of the order, so b is sent
    // first.
    QTest::newRow("replaced by name and domain")
        << L{"h.fake / a=1", "h.fake / b=2", "h.fake / a=3"} << QByteArray("h.fake /")
        << QByteArray("b=2; a=3");
    // The path is no part of a cookie's identity here, unlike in RFC 6265. The second a, for /y,
    // removes the first, so /x is left with nothing.
    QTest::newRow("replaced whatever the path")
        << L{"h.fake / a=1; Path=/x", "h.fake / a=2; Path=/y"} << QByteArray("h.fake /x")
        << QByteArray();
    QTest::newRow("same name, other domain: both kept")
        << L{"www.example.fake / a=1", "www.example.fake / a=2; Domain=example.fake"}
        << QByteArray("www.example.fake /") << QByteArray("a=1; a=2");
    QTest::newRow("path: itself") << L{"h.fake / a=1; Path=/dir"} << QByteArray("h.fake /dir")
                                  << QByteArray("a=1");
    QTest::newRow("path: below it")
        << L{"h.fake / a=1; Path=/dir"} << QByteArray("h.fake /dir/page") << QByteArray("a=1");
    // /dir is a prefix of /directory, but the next character is not a slash, so it is another
    // directory.
    QTest::newRow("path: not at a slash")
        << L{"h.fake / a=1; Path=/dir"} << QByteArray("h.fake /directory") << QByteArray();
    QTest::newRow("path with slash: below it")
        << L{"h.fake / a=1; Path=/dir/"} << QByteArray("h.fake /dir/x") << QByteArray("a=1");
    QTest::newRow("path with slash: not the bare directory")
        << L{"h.fake / a=1; Path=/dir/"} << QByteArray("h.fake /dir") << QByteArray();
    // Without a Path the cookie gets the request path up to its last slash: /a/b/page gives /a/b,
    // which covers /a/b/other but not /a/x.
    QTest::newRow("default path: the directory")
        << L{"h.fake /a/b/page a=1"} << QByteArray("h.fake /a/b/other") << QByteArray("a=1");
    QTest::newRow("default path: not above")
        << L{"h.fake /a/b/page a=1"} << QByteArray("h.fake /a/x") << QByteArray();
    // The only slash is the leading one, so the default is / and the cookie goes to the whole
    // host.
    QTest::newRow("default path of a top page")
        << L{"h.fake /yandsearch a=1"} << QByteArray("h.fake /other") << QByteArray("a=1");
    // Path=b is ignored and the default from /a/page, which is /a, applies; the cookie is not sent
    // to /b.
    QTest::newRow("path not starting with a slash: default")
        << L{"h.fake /a/page a=1; Path=b"} << QByteArray("h.fake /b") << QByteArray();
    // Stored as a, b, c but sent by falling path length: /x/y, then /x, then /. Cookies with paths
    // of equal length keep the order they were stored in.
    QTest::newRow("longer paths first")
        << L{"h.fake / a=1; Path=/", "h.fake / b=2; Path=/x/y", "h.fake / c=3; Path=/x"}
        << QByteArray("h.fake /x/y/z") << QByteArray("b=2; c=3; a=1");
    // Deletion comes as a store: a cookie that has already expired removes the one of the same
    // name and domain and is not kept itself.
    QTest::newRow("Max-Age=0 deletes")
        << L{"h.fake / a=1", "h.fake / b=2", "h.fake / a=1; Max-Age=0"} << QByteArray("h.fake /")
        << QByteArray("b=2");
    QTest::newRow("negative Max-Age deletes")
        << L{"h.fake / a=1", "h.fake / a=2; Max-Age=-1"} << QByteArray("h.fake /") << QByteArray();
    QTest::newRow("past Expires deletes")
        << L{"h.fake / a=1", "h.fake / a=2; Expires=Thu, 01 Jan 1970 00:00:01 GMT"}
        << QByteArray("h.fake /") << QByteArray();
    // Max-Age decides whenever both are given, whichever comes first in the header and whichever
    // would end sooner; the next two rows turn the order and the outcome round.
    QTest::newRow("Max-Age beats an earlier Expires")
        << L{"h.fake / a=1; Expires=Thu, 01 Jan 1970 00:00:01 GMT; Max-Age=100"}
        << QByteArray("h.fake /") << QByteArray("a=1");
    QTest::newRow("Max-Age beats a later Expires")
        << L{"h.fake / a=1; Max-Age=100; Expires=Thu, 01 Jan 1970 00:00:01 GMT"}
        << QByteArray("h.fake /") << QByteArray("a=1");
    QTest::newRow("Max-Age=0 beats a future Expires")
        << L{"h.fake / a=1", "h.fake / a=1; Max-Age=0; Expires=Fri, 01 Jan 2100 00:00:00 GMT"}
        << QByteArray("h.fake /") << QByteArray();
    QTest::newRow("future Expires kept") << L{"h.fake / a=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT"}
                                         << QByteArray("h.fake /") << QByteArray("a=1");
    // The query leaves out the third argument, the one insertKeepsPathExpiryAndSecure sets to true
    // to get a Secure cookie back.
    QTest::newRow("secure never sent")
        << L{"h.fake / s=1; Secure", "h.fake / a=2"} << QByteArray("h.fake /") << QByteArray("a=2");
    QTest::newRow("no '=' ignored")
        << L{"h.fake / foo", "h.fake / a=1"} << QByteArray("h.fake /") << QByteArray("a=1");
    // One control byte is in a value, the other in a name; either drops the whole cookie, and the
    // good one after them is still taken.
    QTest::newRow("control bytes ignored")
        << L{"h.fake / a=x\x01y", "h.fake / b\x7f=1", "h.fake / c=1"} << QByteArray("h.fake /")
        << QByteArray("c=1");
    // The limit counts name and value without the equals sign: 1 + 4095 is 4096 and fits, while
    // the next row's 1 + 4096 is one byte too many.
    QTest::newRow("4 KB cookie kept") << L{"h.fake / a=" + QByteArray(4095, 'v')}
                                      << QByteArray("h.fake /") << "a=" + QByteArray(4095, 'v');
    QTest::newRow("over 4 KB ignored")
        << L{"h.fake / a=" + QByteArray(4096, 'v')} << QByteArray("h.fake /") << QByteArray();
    QTest::newRow("value with blanks and quotes kept")
        << L{"h.fake / a=\"x y\""} << QByteArray("h.fake /") << QByteArray("a=\"x y\"");

    QTest::newRow("Set-Cookie2: several cookies, one header")
        << L{"h.fake / Set-Cookie2: a=1; Version=1, b=2; Version=1"} << QByteArray("h.fake /")
        << QByteArray("a=1; b=2");
    // The quotes around an attribute's value have to come off before the domain is compared, or it
    // would match no host.
    QTest::newRow("Set-Cookie2: quoted domain")
        << L{"www.yandex.fake / Set-Cookie2: yandexuid=7; Version=1; Domain=\".yandex.fake\""}
        << QByteArray("img.yandex.fake /") << QByteArray("yandexuid=7");
    QTest::newRow("Set-Cookie2: quoted path")
        << L{"h.fake / Set-Cookie2: a=1; Version=\"1\"; Path=\"/dir\""}
        << QByteArray("h.fake /dir/page") << QByteArray("a=1");
    QTest::newRow("Set-Cookie2: quoted path keeps others out")
        << L{"h.fake / Set-Cookie2: a=1; Version=\"1\"; Path=\"/dir\""} << QByteArray("h.fake /x")
        << QByteArray();
    // Commas separate cookies in this header, but not inside quotes. The quotes of a cookie's own
    // value, unlike an attribute's, are sent back with it.
    QTest::newRow("Set-Cookie2: comma inside a quoted value")
        << L{"h.fake / Set-Cookie2: a=\"x,y\"; Version=1, b=2; Version=1"} << QByteArray("h.fake /")
        << QByteArray("a=\"x,y\"; b=2");
    // After C++ unescaping the comment reads "x; y, \"z\"". A backslashed quote must not end the
    // string, or the separators around it would be read wrongly and b lost.
    QTest::newRow("Set-Cookie2: quoted comment with ; and ,")
        << L{"h.fake / Set-Cookie2: a=1; Comment=\"x; y, \\\"z\\\"\"; Version=1, b=2; Version=1"}
        << QByteArray("h.fake /") << QByteArray("a=1; b=2");
    QTest::newRow("Set-Cookie2: quoted Max-Age=0 deletes")
        << L{"h.fake / a=1", "h.fake / Set-Cookie2: a=1; Max-Age=\"0\"; Version=1, b=2"}
        << QByteArray("h.fake /") << QByteArray("b=2");
    QTest::newRow("Set-Cookie2: empty items skipped")
        << L{"h.fake / Set-Cookie2: , a=1; Version=1,, "} << QByteArray("h.fake /")
        << QByteArray("a=1");
    // A refusal concerns one cookie only; b from the same header is still stored.
    QTest::newRow("Set-Cookie2: quoted domain of another site refused")
        << L{"www.yandex.fake / Set-Cookie2: a=1; Version=1; Domain=\".other.fake\", b=2"}
        << QByteArray("www.yandex.fake /") << QByteArray("b=2");
}

void TestCookieJar::rules()
{
    QFETCH(QList<QByteArray>, sets);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, expected);

    CookieJar jar;
    for (const QByteArray &set : sets) {
        const QList<QByteArray> parts = set.split(' ');
        // The value itself may contain blanks, so it is cut out by length instead of taken from
        // the split: for "h.fake / a=1" that is 6 + 1 + 2 = 9, where a=1 begins.
        const QByteArray value = set.mid(parts[0].size() + parts[1].size() + 2);
        if (value.startsWith("Set-Cookie2: "))
            jar.store2(value.mid(13), parts[0], parts[1]);
        else
            jar.store(value, parts[0], parts[1]);
    }
    const QList<QByteArray> q = query.split(' ');
    QCOMPARE(jar.cookieHeader(q[0], q[1]), expected);
}

void TestCookieJar::expiresAsTimeGoesOn()
{
    CookieJar jar;
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The lambda holds now by reference, so changing the variable below moves the jar's time at
    // once.
    jar.setClock([&now] { return now; });
    jar.store("short=1; Max-Age=60", "h.fake", "/");
    jar.store("long=2; Expires=" + now.addDays(1).toString(Qt::RFC2822Date).toLatin1(), "h.fake",
              "/");
    jar.store("session=3", "h.fake", "/");
    QCOMPARE(jar.cookieHeader("h.fake", "/"), QByteArray("short=1; long=2; session=3"));
    // 120 seconds is past the 60 of short but well within the day of long.
    now = now.addSecs(120);
    QCOMPARE(jar.cookieHeader("h.fake", "/"), QByteArray("long=2; session=3"));
    now = now.addDays(2);
    QCOMPARE(jar.cookieHeader("h.fake", "/"), QByteArray("session=3"));
    // Expired cookies are gone from the count too, not merely left out of the header. The session
    // cookie has no expiry and stays.
    QCOMPARE(jar.count(), 1);
}

void TestCookieJar::capsOnCount()
{
    CookieJar jar;
    // Every name is different, so each store adds a cookie instead of replacing one, and the last
    // ten push out c0 to c9.
    for (int i = 0; i < CookieJar::MaxCookiesPerDomain + 10; ++i)
        jar.store("c" + QByteArray::number(i) + "=1", "one.fake", "/");
    QCOMPARE(jar.count(), CookieJar::MaxCookiesPerDomain);
    // The oldest go first.
    const QByteArray header = jar.cookieHeader("one.fake", "/");
    QVERIFY(!header.startsWith("c0=1"));
    QVERIFY(header.startsWith("c10=1; "));
    // c10 as the first and c59 as the last mean a limit of 50 per domain; these names must change
    // along with the constant.
    QVERIFY(header.endsWith("; c59=1"));

    for (int d = 0; d < 10; ++d)
        for (int i = 0; i < CookieJar::MaxCookiesPerDomain; ++i)
            jar.store("c" + QByteArray::number(i) + "=1", "d" + QByteArray::number(d) + ".fake",
                      "/");
    QCOMPARE(jar.count(), CookieJar::MaxCookies);
    // The cookies of one.fake are the oldest in the jar, so the overall limit removes them first,
    // whatever domain the new ones are for.
    QCOMPARE(jar.cookieHeader("one.fake", "/"), QByteArray());
    QVERIFY(!jar.cookieHeader("d9.fake", "/").isEmpty());
}

// A cookie handed over whole (the browser view's, after a captcha): its
// domain, path, expiry and Secure flag as it came; the domain rules are the
// run's table in tst_auto_run.
void TestCookieJar::insertKeepsPathExpiryAndSecure()
{
    CookieJar jar;
    QDateTime now = QDateTime::currentDateTimeUtc();
    jar.setClock([&now] { return now; });
    QNetworkCookie a("a", "1");
    a.setDomain(QStringLiteral(".search.fake"));
    a.setPath(QStringLiteral("/search"));
    a.setSecure(true);
    a.setExpirationDate(now.addSecs(60));
    QNetworkCookie b("b", "2");
    b.setDomain(QStringLiteral("www.search.fake"));
    // Same name and domain as b but one second past its expiry, so that inserting it later has
    // something to delete.
    QNetworkCookie expired("b", "3");
    expired.setDomain(QStringLiteral("www.search.fake"));
    expired.setExpirationDate(now.addSecs(-1));
    QVERIFY(jar.insert(a, "WWW.search.fake"));
    QVERIFY(jar.insert(b, "www.search.fake"));
    // A nameless cookie, and below it one with a line break in its value, are refused with false.
    // The break would otherwise end up inside a request header.
    QVERIFY(!jar.insert(QNetworkCookie("", "x"), "www.search.fake"));
    QVERIFY(!jar.insert(QNetworkCookie("c", "x\ny"), "www.search.fake"));

    QCOMPARE(jar.cookieHeader("www.search.fake", "/search/x", true), QByteArray("a=1; b=2"));
    QCOMPARE(jar.cookieHeader("www.search.fake", "/search/x", false), QByteArray("b=2"));
    QCOMPARE(jar.cookieHeader("img.search.fake", "/search", true), QByteArray("a=1"));
    QCOMPARE(jar.cookieHeader("img.search.fake", "/", true), QByteArray());
    // An expired one deletes the cookie it names, as from an answer.
    QVERIFY(!jar.insert(expired, "www.search.fake"));
    // The insertion returned false and yet changed the jar: b is gone, a untouched.
    QCOMPARE(jar.cookieHeader("www.search.fake", "/search/x", true), QByteArray("a=1"));
    now = now.addSecs(120);
    QCOMPARE(jar.cookieHeader("www.search.fake", "/search/x", true), QByteArray());
    // b was deleted and a ran out after 60 seconds, so nothing is left.
    QCOMPARE(jar.count(), 0);
}

QTEST_GUILESS_MAIN(TestCookieJar)
#include "tst_cookie_jar.moc"
