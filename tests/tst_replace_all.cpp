// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/replace_all.h"

#include <QtTest>

using namespace pelmik;

// Pins down the byte-level replacing and removing used on link texts. ReplaceAll is checked first,
// against results written out by hand in its rows. The later tests then take it as the reference:
// RemoveBothInPlace has to leave the same bytes as two ReplaceAll calls in a row, over chosen
// texts and over random ones. So a fault in ReplaceAll can show up in the removal tests too, and
// its own rows are the ones to look at first.
class TestReplaceAll : public QObject
{
    Q_OBJECT
private slots:
    void replaceAll_data();
    void replaceAll();
    void removeBothInPlace_data();
    void removeBothInPlace();
    void removeBothInPlaceAtRandom();
};

void TestReplaceAll::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ampersands") << QByteArray("a&b&c") << QByteArray("&") << QByteArray("%26")
                                << QByteArray("a%26b%26c");
    // The match at 0 uses up two letters and the search goes on at 2, where a single "a" is left:
    // "b" plus "a". A search from the right would give "ab".
    QTest::newRow("overlap taken left to right")
        << QByteArray("aaa") << QByteArray("aa") << QByteArray("b") << QByteArray("ba");
    QTest::newRow("four a by two")
        << QByteArray("aaaa") << QByteArray("aa") << QByteArray("b") << QByteArray("bb");
    // The match starts at the second "w", so a near miss at offset 0 must not make the search skip
    // past it.
    QTest::newRow("www. in wwww.")
        << QByteArray("wwww.x") << QByteArray("www.") << QByteArray() << QByteArray("wx");
    QTest::newRow("replacement not searched again")
        << QByteArray("ab") << QByteArray("a") << QByteArray("aa") << QByteArray("aab");
    // Taking "ww." from offset 3 leaves "www" and ".", which together hold "ww." again. The result
    // is not searched a second time, so it stays.
    QTest::newRow("removal joins a new occurrence")
        << QByteArray("wwwww..") << QByteArray("ww.") << QByteArray() << QByteArray("www.");
    // An empty pattern leaves the text as it is. The removal tests lean on this when one of their
    // patterns is empty.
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
    // The lengths are given because a QByteArray made from a plain literal ends at the first NUL.
    // Six bytes hold the two-byte pattern twice, at 1 and at 4.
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

// The loader's removals, done in place in one pass, must give what two
// ReplaceAll calls with an empty replacement give.
void TestReplaceAll::removeBothInPlace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");

    const QByteArray www("www."), http("http://");
    QTest::newRow("both at the start") << QByteArray("http://www.a.example") << www << http;
    QTest::newRow("everywhere") << QByteArray("http://www.a.example/www.x/http://y") << www << http;
    QTest::newRow("first removal makes the second")
        << QByteArray("htwww.tp://a.example") << www << http;
    QTest::newRow("first removal makes the second twice")
        << QByteArray("htwww.tp:/www./hthttp://tp://") << www << http;
    QTest::newRow("second removal makes no new one")
        << QByteArray("hthttp://tp://a") << www << http;
    QTest::newRow("first removal makes no new first") << QByteArray("wwwww..") << www << http;
    QTest::newRow("second across a removed first")
        << QByteArray("http:/www./ and http:www.//") << www << http;
    QTest::newRow("neither") << QByteArray("a.example") << www << http;
    QTest::newRow("nothing left") << QByteArray("www.http://www.") << www << http;
    QTest::newRow("shorter than either") << QByteArray("ww.") << www << http;
    QTest::newRow("empty text") << QByteArray() << www << http;
    QTest::newRow("empty first") << QByteArray("www.http://x") << QByteArray() << http;
    QTest::newRow("empty second") << QByteArray("www.http://x") << www << QByteArray();
    QTest::newRow("overlapping patterns")
        << QByteArray("aaabab") << QByteArray("ab") << QByteArray("aa");
}

void TestReplaceAll::removeBothInPlace()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    // The copy shares its bytes with the text until data() detaches it, so the text stays whole
    // for the reference calls.
    QByteArray buffer = text;
    const qsizetype size = RemoveBothInPlace(buffer.data(), buffer.size(), first, second);
    // The returned size is the new length. What the buffer holds beyond it is left out of the
    // comparison.
    QCOMPARE(buffer.left(size), ReplaceAll(ReplaceAll(text, first, {}), second, {}));
}

// Texts made of the patterns' own letters, where removals meet and overlap.
void TestReplaceAll::removeBothInPlaceAtRandom()
{
    // The seed is fixed, so each run tries the same texts and a failure can be repeated.
    QRandomGenerator random(20251215);
    // Letters stand here more than once to be drawn more often, which makes whole patterns
    // likelier. The "x" belongs to neither pattern.
    const QByteArray alphabet("wwww...hhttttpp::://///x");
    for (int n = 0; n < 20000; ++n) {
        QByteArray text;
        // The length runs from 0 to 23, so empty texts come up as well.
        const int length = random.bounded(24);
        for (int i = 0; i < length; ++i)
            text += alphabet[random.bounded(int(alphabet.size()))];
        QByteArray buffer = text;
        const qsizetype size = RemoveBothInPlace(buffer.data(), buffer.size(), "www.", "http://");
        QCOMPARE(buffer.left(size), ReplaceAll(ReplaceAll(text, "www.", {}), "http://", {}));
    }
}

QTEST_GUILESS_MAIN(TestReplaceAll)
#include "tst_replace_all.moc"
