#include "check/query_url.h"

#include <QtTest>

class TestQueryUrl : public QObject
{
    Q_OBJECT
private slots:
    void makeQueryUrl_data();
    void makeQueryUrl();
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

QTEST_GUILESS_MAIN(TestQueryUrl)
#include "tst_query_url.moc"
