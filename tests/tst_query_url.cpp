// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/browser_address.h"
#include "check/query_url.h"
#include "support/query_addresses.h"

#include <QtTest>

using namespace pelmik;

class TestQueryUrl : public QObject
{
    Q_OBJECT
private slots:
    void makeQueryUrl_data();
    void makeQueryUrl();
    void makeQueryUrlOverHttps();
    void browserUrl_data();
    void browserUrl();
    void browserRefusal_data();
    void browserRefusal();
    void queryLengthRefusal_data();
    void queryLengthRefusal();
    void lengthOfLongEntries_data();
    void lengthOfLongEntries();
};

namespace
{
QByteArray query(const QByteArray &e)
{
    return QByteArray("http://yandex.ru/yandsearch?rpt=rad&text=url%3D%22") + e +
           "%22%7Curl%3D%22www." + e + "%22";
}
} // namespace

void TestQueryUrl::makeQueryUrl_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("url");

    QTest::newRow("plain host") << QByteArray("example.com")
                                << QByteArray("http://yandex.ru/yandsearch?rpt=rad&text=url%3D%22"
                                              "example.com%22%7Curl%3D%22www.example.com%22");
    QTest::newRow("ampersands") << QByteArray("example.com/?x=1&y=2")
                                << query("example.com/?x=1%26y=2");
    QTest::newRow("empty entry") << QByteArray() << query("");
    QTest::newRow("hash cut mended") << QByteArray("a.example/#top") << query("a.example/%23top");
    QTest::newRow("plus mended") << QByteArray("c++.example") << query("c%2B%2B.example");
    QTest::newRow("blank mended") << QByteArray("a b") << query("a%20b");
    QTest::newRow("control bytes") << QByteArray("a\tb\x01\x1f", 5) << query("a%09b%01%1F");
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << query("a%00b");
    QTest::newRow("DEL") << QByteArray("a\x7f") << query("a%7F");
    QTest::newRow("percent kept") << QByteArray("a%20b") << query("a%20b");
    QTest::newRow("question and slash kept") << QByteArray("a/?q") << query("a/?q");
    QTest::newRow("high bytes kept")
        << QByteArray("\xef\xf0.\xd1\x80\xd1\x84") << query("\xef\xf0.\xd1\x80\xd1\x84");
    QTest::newRow("ampersand then hash") << QByteArray("&#") << query("%26%23");
}

void TestQueryUrl::makeQueryUrl()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, url);
    QCOMPARE(MakeQueryUrl(entry), url);
}

void TestQueryUrl::makeQueryUrlOverHttps()
{
    QCOMPARE(MakeQueryUrl("a&b.example", QueryScheme::Https),
             QByteArray("https://yandex.ru/yandsearch?rpt=rad&text=url%3D%22a%26b.example%22%"
                        "7Curl%3D%22www.a%26b.example%22"));
}

// What the browser view is handed for an entry's query: its address
// widened by the display rule, and every "%" that starts no escape written as
// "%25". The address's own escapes (%3D, %22, %7C) are never touched.
void TestQueryUrl::browserUrl_data()
{
    addQueryAddressRows();
    QTest::newRow("plain host") << QByteArray("example.com") << QByteArray("example.com");
    QTest::newRow("lower-case escape kept")
        << QByteArray("a.example/%4a%e2") << QByteArray("a.example/J%E2");
    QTest::newRow("one hex digit") << QByteArray("a.example/%4") << QByteArray("a.example/%254");
    QTest::newRow("percent at the end") << QByteArray("a.example/%") << QByteArray("a.example/%25");
    QTest::newRow("percent before an escape")
        << QByteArray("a.example/%%41") << QByteArray("a.example/%25A");
    QTest::newRow("escaped percent kept")
        << QByteArray("a.example/%25") << QByteArray("a.example/%25");
    QTest::newRow("characters an address cannot hold")
        << QByteArray("a.example/\"{}|\\^`<>")
        << QByteArray("a.example/%22%7B%7D%7C%5C%5E%60%3C%3E");
    // The bytes the query escapes, beside percent signs that then start no
    // escape, and one that does.
    QTest::newRow("query escapes beside percent signs")
        << QByteArray("%&%2& #+%4\x01%%7e") << QByteArray("%25%26%252%26%20%23%2B%254%01%25~");
    QTest::newRow("windows-1251 beside escapes")
        << QByteArray("\xef%41%d0\xe0&") << QByteArray("%D0%BFA%D0%D0%B0%26");
    QTest::newRow("characters it can hold")
        << QByteArray("a.example/[]'!$()*,;:@/?=~") << QByteArray("a.example/[]'!$()*,;:@/?=~");
}

void TestQueryUrl::browserUrl()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, encoded);
    const QByteArray address = MakeQueryUrl(entry);
    const QUrl url = ::browserUrl(address);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QCOMPARE(url.toEncoded(), query(encoded));
    QCOMPARE(::browserRefusal(url), QString());
    // Counted without building it, from the address and from the entry alone.
    QCOMPARE(browserAddressLength(address), url.toEncoded().size());
    QCOMPARE(queryAddressLength(entry), url.toEncoded().size());
}

void TestQueryUrl::browserRefusal_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("refusal"); // empty: taken

    // The query address of an entry of n bytes is twice that plus this.
    const qsizetype around = MakeQueryUrl("").size();
    const qsizetype longest = (MaxBrowserAddress - around) / 2;
    static_assert(MaxBrowserAddress == 2 * 1024 * 1024);
    QCOMPARE((MaxBrowserAddress - around) % 2, 0);
    QTest::newRow("longest query the view takes")
        << MakeQueryUrl(QByteArray(longest, 'a')) << QString();
    QTest::newRow("one byte more") << MakeQueryUrl(QByteArray(longest + 1, 'a'))
                                   << "The address is 2097154 characters long; the browser view "
                                      "takes at most 2097152";
    // Escaping makes the address longer than its bytes.
    QTest::newRow("letters count as their escapes")
        << MakeQueryUrl(QByteArray("я").repeated(longest / 6 + 1))
        << QStringLiteral("The address is %1 characters long; the browser view takes at most "
                          "2097152")
               .arg(around + 2 * 6 * (longest / 6 + 1));
    QTest::newRow("no scheme") << QByteArray("example.com") << "Invalid address";
    QTest::newRow("blank in the host")
        << QByteArray("http://bad host[/")
        << "Invalid hostname (contains invalid characters); source was \"http://bad%20host[/\"; "
           "scheme = \"http\", host = \"\", path = \"/\"";
}

void TestQueryUrl::browserRefusal()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, refusal);
    // As the view judges: the length, counted from the bytes, then the
    // address itself.
    QString why = lengthRefusal(browserAddressLength(address));
    if (why.isEmpty())
        why = ::browserRefusal(::browserUrl(address));
    QCOMPARE(why, refusal);
    const QUrl url = ::browserUrl(address);
    if (url.isValid())
        QCOMPARE(browserAddressLength(address), url.toEncoded().size());
}

// An entry whose bytes alone make its query too long is refused without its
// escapes counted: the length it gives is the least the bytes allow, below
// the real one when the entry holds letters.
void TestQueryUrl::queryLengthRefusal_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("refusal"); // empty: taken

    const qsizetype around = MakeQueryUrl("").size();
    const qsizetype longest = (MaxBrowserAddress - around) / 2;
    const auto exactly = [](qsizetype n) {
        return QStringLiteral("The address is %1 characters long; the browser view takes at "
                              "most 2097152")
            .arg(n);
    };
    const auto atLeast = [](qsizetype n) {
        return QStringLiteral("The address is at least %1 characters long; the browser view "
                              "takes at most 2097152")
            .arg(n);
    };
    QTest::newRow("longest entry the view takes") << QByteArray(longest, 'a') << QString();
    QTest::newRow("one byte more, nothing to escape")
        << QByteArray(longest + 1, 'a') << atLeast(MaxBrowserAddress + 2);
    const QByteArray letters = QByteArray("я").repeated(longest / 6 + 1);
    QTest::newRow("bytes that fit, their escapes do not")
        << letters << exactly(around + 2 * 6 * (longest / 6 + 1));
    const QByteArray more = QByteArray("я").repeated(longest / 2 + 1);
    QTest::newRow("bytes that do not fit, escapes not counted")
        << more << atLeast(around + 2 * more.size());
    QTest::newRow("bytes that do not fit, not UTF-8")
        << QByteArray(longest + 1, '\xff') << atLeast(MaxBrowserAddress + 2);
}

void TestQueryUrl::queryLengthRefusal()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, refusal);
    QCOMPARE(::queryLengthRefusal(entry), refusal);
}

// The lengths counted a block of 32 bytes at a time, against the addresses
// QUrl makes: every byte value among UTF-8 letters and among Windows-1251
// ones, escapes on each side of a block's edge, and entries long enough that
// the count goes on past its first 255 blocks.
void TestQueryUrl::lengthOfLongEntries_data()
{
    QTest::addColumn<QByteArray>("entry");

    QByteArray utf8Letters, cp1251Letters;
    for (int c = 0; c < 128; ++c) {
        utf8Letters += char(c) + QByteArray("\xd1\x8f");
        cp1251Letters += char(c) + QByteArray("\xff");
    }
    QTest::newRow("every ASCII byte among UTF-8 letters") << utf8Letters;
    QTest::newRow("every ASCII byte among Windows-1251 letters") << cp1251Letters;
    QByteArray edges;
    for (qsizetype at = 26; at <= 36; ++at)
        edges += QByteArray(at, 'a') + "%41%4%%7e%" + QByteArray(at, 'b') + "%4a%";
    QTest::newRow("escapes across the blocks' edges") << edges;
    QTest::newRow("letter cut off at the end") << QByteArray(40, 'a') + "\xd0";
    const QByteArray mixed = "a.example/страница-σελίδα-页面-صفحة-עמוד/ #+&%20";
    QTest::newRow("several scripts, 12 KB") << mixed.repeated(12000 / mixed.size());
    QTest::newRow("Windows-1251 after 12 KB of UTF-8")
        << mixed.repeated(12000 / mixed.size()) + "\xef\xf0";
}

void TestQueryUrl::lengthOfLongEntries()
{
    QFETCH(QByteArray, entry);
    const QByteArray address = MakeQueryUrl(entry);
    const QUrl url = ::browserUrl(address);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QCOMPARE(queryAddressLength(entry), url.toEncoded().size());
    QCOMPARE(browserAddressLength(address), url.toEncoded().size());
}

QTEST_GUILESS_MAIN(TestQueryUrl)
#include "tst_query_url.moc"
