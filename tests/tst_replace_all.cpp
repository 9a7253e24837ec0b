#include "linklist/replace_all.h"

#include <QtTest>

class TestReplaceAll : public QObject
{
    Q_OBJECT
private slots:
    void replaceAll_data();
    void replaceAll();
    void removeInPlace_data() { replaceAll_data(); }
    void removeInPlace();
};

void TestReplaceAll::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ampersands") << QByteArray("a&b&c") << QByteArray("&") << QByteArray("%26")
                                << QByteArray("a%26b%26c");
    QTest::newRow("overlap taken left to right")
        << QByteArray("aaa") << QByteArray("aa") << QByteArray("b") << QByteArray("ba");
    QTest::newRow("four a by two")
        << QByteArray("aaaa") << QByteArray("aa") << QByteArray("b") << QByteArray("bb");
    QTest::newRow("www. in wwww.")
        << QByteArray("wwww.x") << QByteArray("www.") << QByteArray() << QByteArray("wx");
    QTest::newRow("replacement not searched again")
        << QByteArray("ab") << QByteArray("a") << QByteArray("aa") << QByteArray("aab");
    QTest::newRow("removal joins a new occurrence")
        << QByteArray("wwwww..") << QByteArray("ww.") << QByteArray() << QByteArray("www.");
    QTest::newRow("empty pattern")
        << QByteArray("abc") << QByteArray() << QByteArray("x") << QByteArray("abc");
    QTest::newRow("empty text") << QByteArray() << QByteArray("a") << QByteArray("x")
                                << QByteArray();
    QTest::newRow("both empty") << QByteArray() << QByteArray() << QByteArray("x") << QByteArray();
    QTest::newRow("no occurrence") << QByteArray("example.com") << QByteArray("www.")
                                   << QByteArray() << QByteArray("example.com");
    QTest::newRow("pattern at start") << QByteArray("www.example.com") << QByteArray("www.")
                                      << QByteArray() << QByteArray("example.com");
    QTest::newRow("pattern at end") << QByteArray("example.www.") << QByteArray("www.")
                                    << QByteArray() << QByteArray("example.");
    QTest::newRow("pattern is the text")
        << QByteArray("http://") << QByteArray("http://") << QByteArray() << QByteArray();
    QTest::newRow("pattern longer than text")
        << QByteArray("ab") << QByteArray("abc") << QByteArray("x") << QByteArray("ab");
    QTest::newRow("case-sensitive")
        << QByteArray("WWW.x") << QByteArray("www.") << QByteArray() << QByteArray("WWW.x");
    QTest::newRow("everywhere in the text")
        << QByteArray("www.example.com/www.page") << QByteArray("www.") << QByteArray()
        << QByteArray("example.com/page");
    QTest::newRow("adjacent occurrences")
        << QByteArray("abab") << QByteArray("ab") << QByteArray("-") << QByteArray("--");
    QTest::newRow("NUL and 0xFF bytes") << QByteArray("a\0b\xff\0b", 6) << QByteArray("\0b", 2)
                                        << QByteArray("\xff") << QByteArray("a\xff\xff\xff");
}

void TestReplaceAll::replaceAll()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, expected);
    QCOMPARE(ReplaceAll(text, pattern, replacement), expected);
}

// The loader's in-place removal must give what ReplaceAll gives with an empty
// replacement, for every row of the table above.
void TestReplaceAll::removeInPlace()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QByteArray buffer = text;
    const qsizetype size = RemoveAllInPlace(buffer.data(), buffer.size(), pattern);
    QCOMPARE(buffer.left(size), ReplaceAll(text, pattern, QByteArray()));
}

QTEST_GUILESS_MAIN(TestReplaceAll)
#include "tst_replace_all.moc"
