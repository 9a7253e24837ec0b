// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What counts as the search service's captcha, and which paths are its
// results: the rules the run stops and follows redirects by.
#include "check/captcha.h"

#include <QtTest>

using namespace pelmik;

// Checks the captcha and redirect rules with data tables, no network needed. A _data slot fills
// rows that Qt Test hands one by one to the slot of the same name without the suffix, which
// fetches the columns and compares them with the answer of the function under test. Column names
// and types must therefore agree between the two slots of a pair. Addresses are judged by their
// path, pages by the action of a form, redirects by scheme, host and path together. The offset
// test has no table and builds its pages in loops.
class TestCaptcha : public QObject
{
    Q_OBJECT

private slots:
    void captchaAddress_data();
    void captchaAddress();
    void captchaPage_data();
    void captchaPage();
    void captchaPageAtEveryOffset();
    void resultsPath_data();
    void resultsPath();
    void serviceAddress_data();
    void serviceAddress();
};

void TestCaptcha::captchaAddress_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("captcha");

    QTest::newRow("/showcaptcha with its retpath")
        << QByteArray("https://yandex.ru/showcaptcha?retpath=https%3A%2F%2Fyandex.ru%2Fsearch%2F")
        << true;
    QTest::newRow("/showcaptchafast")
        << QByteArray("https://yandex.ru/showcaptchafast?d=1") << true;
    QTest::newRow("/checkcaptcha") << QByteArray("http://yandex.ru/checkcaptcha") << true;
    QTest::newRow("capitals") << QByteArray("https://yandex.ru/ShowCAPTCHA") << true;
    QTest::newRow("deeper in the path") << QByteArray("https://ya.ru/x/captcha/y") << true;
    // %63 is the letter c, so the path has to be decoded before it is searched; a match on the raw
    // bytes would miss this row.
    QTest::newRow("percent-encoded letters") << QByteArray("https://ya.ru/%63aptcha") << true;
    QTest::newRow("relative address") << QByteArray("/showcaptcha?retpath=x") << true;
    QTest::newRow("results") << QByteArray("https://yandex.ru/search/?text=x") << false;
    // The path here is /search/, and only the query names the captcha. A search through the whole
    // address would take a results page for a captcha and stop the run; the host and fragment rows
    // guard the same rule.
    QTest::newRow("only in the query")
        << QByteArray("https://yandex.ru/search/?retpath=showcaptcha") << false;
    QTest::newRow("only in the host") << QByteArray("https://captcha.example/search/") << false;
    QTest::newRow("only in the fragment") << QByteArray("https://ya.ru/search/#captcha") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestCaptcha::captchaAddress()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, captcha);
    QCOMPARE(isCaptchaAddress(QUrl::fromEncoded(address)), captcha);
}

void TestCaptcha::captchaPage_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("captcha");

    // 3 << 20 is 3145728 bytes of x. It shows that the form is found however late it comes, and
    // that a long page without a tag ends in a plain false.
    const QByteArray filler(3 << 20, 'x');
    // The action carries an HTML entity in its query. The answer rests on the part before the
    // question mark, so the entity does not matter.
    QTest::newRow("the service's form")
        << QByteArray("<html><body><form method=\"POST\" action=\"/checkcaptcha?key=a&amp;"
                      "retpath=b\"><input name=\"rep\"></form></body></html>")
        << true;
    QTest::newRow("absolute action")
        << QByteArray("<form action=\"https://yandex.ru/checkcaptcha\">") << true;
    QTest::newRow("capitals") << QByteArray("<FORM ACTION='/CheckCaptcha'>") << true;
    QTest::newRow("unquoted, blanks around =")
        << QByteArray("<form\n\tclass=c action = /checkcaptcha>") << true;
    // The > inside the quoted value does not end the tag. A scan that stopped there would never
    // reach the action.
    QTest::newRow("'>' in an earlier attribute")
        << QByteArray("<form data-x=\"a>b\" action=\"/checkcaptcha\">") << true;
    QTest::newRow("second form of the page")
        << QByteArray("<form action=\"/search/\"></form><form action=\"/checkcaptcha\">") << true;
    QTest::newRow("after megabytes") << filler + "<form action=\"/checkcaptcha\">" << true;
    // Neither the quote nor the tag is closed, as when a page is cut short; what there is of the
    // action still counts.
    QTest::newRow("tag cut off at the end") << QByteArray("<form action=\"/checkcaptcha") << true;
    QTest::newRow("only in the action's query")
        << QByteArray("<form action=\"/search/?from=checkcaptcha\">") << false;
    QTest::newRow("only in another attribute")
        << QByteArray("<form class=\"checkcaptcha\" action=\"/search/\">") << false;
    // HTML keeps the first of two attributes with the same name, so the form goes to /search/ and
    // the second action is ignored.
    QTest::newRow("the first action counts")
        << QByteArray("<form action=\"/search/\" action=\"/checkcaptcha\">") << false;
    // The attribute name must be action as a whole. Finding the word at the end of data-action is
    // not enough.
    QTest::newRow("an attribute ending in action")
        << QByteArray("<form data-action=\"/checkcaptcha\">") << false;
    QTest::newRow("a link, not a form") << QByteArray("<a href=\"/checkcaptcha\">x</a>") << false;
    // After the letters form the tag name must end, or formula would pass for a form.
    QTest::newRow("a tag that only begins with form")
        << QByteArray("<formula action=\"/checkcaptcha\">") << false;
    QTest::newRow("in the text") << QByteArray("<p>checkcaptcha</p><form action=\"/s\">") << false;
    QTest::newRow("a results page with the marker")
        << QByteArray("<form action=\"/search/\"><b class=\"hghltd\">x</b>") << false;
    QTest::newRow("megabytes without it") << filler << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestCaptcha::captchaPage()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, captcha);
    QCOMPARE(isCaptchaPage(html), captcha);
}

// The page is looked at 16 bytes a step: the form must be found wherever it
// falls against those steps and the page's end, and a near miss nowhere.
void TestCaptcha::captchaPageAtEveryOffset()
{
    // Offsets 0 to 39 cover every position within a 16-byte step more than twice, and 0 to 19
    // bytes behind the form move the page's end across more than one step. Both paddings use
    // letters of the marker itself, c before and a after, so partial matches occur next to the
    // real one.
    for (int before = 0; before < 40; ++before) {
        for (int after = 0; after < 20; ++after) {
            const QByteArray pad(before, 'c'), end(after, 'a');
            // 28 bytes, with an unquoted action and no closing >. The trailing letters join the
            // action value, so CheckCaptchaaa must still match.
            const QByteArray form = "<form action=/x/CheckCaptcha";
            QVERIFY2(isCaptchaPage(pad + form + end),
                     qPrintable(QString::number(before) + u' ' + QString::number(after)));
            // Only the last letter of the marker is wrong, which catches a comparison that stops
            // one byte early.
            QVERIFY2(!isCaptchaPage(pad + "<form action=/x/CheckCaptchx" + end),
                     qPrintable(QString::number(before) + u' ' + QString::number(after)));
            // Here the wrong letter is in the middle, so comparing just the beginning and the end
            // of the word would not do.
            QVERIFY2(!isCaptchaPage(pad + "<form action=/x/CheckKaptcha" + end),
                     qPrintable(QString::number(before) + u' ' + QString::number(after)));
        }
    }
}

void TestCaptcha::resultsPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("results");

    QTest::newRow("/yandsearch") << QByteArray("/yandsearch") << true;
    QTest::newRow("/search") << QByteArray("/search") << true;
    QTest::newRow("/search/") << QByteArray("/search/") << true;
    QTest::newRow("below /search/") << QByteArray("/search/touch/") << true;
    // /search must be the whole path or be followed by a slash; a bare prefix test would let this
    // one in.
    QTest::newRow("/searchapp") << QByteArray("/searchapp") << false;
    // Unlike /search, /yandsearch matches only exactly, with nothing below it.
    QTest::newRow("/yandsearch/") << QByteArray("/yandsearch/") << false;
    QTest::newRow("capitals") << QByteArray("/Search/") << false;
    QTest::newRow("no leading slash") << QByteArray("search/") << false;
    QTest::newRow("the captcha") << QByteArray("/showcaptcha") << false;
    QTest::newRow("root") << QByteArray("/") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestCaptcha::resultsPath()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, results);
    QCOMPARE(isResultsPath(path), results);
    // The same path is put behind a service host and asked again as a full address. Without its
    // slash, search/ would run into the host and give ya.rusearch, hence the extra condition on
    // the expected value.
    QCOMPARE(isResultsAddress(QUrl::fromEncoded("https://ya.ru" + path + "?text=x")),
             results && path.startsWith('/'));
}

// Where a redirect may lead: the service's own hosts, and over HTTPS its
// results on them.
void TestCaptcha::serviceAddress_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("serviceHost");
    QTest::addColumn<bool>("followed"); // by the HTTP client over HTTPS

    // The address is wrapped in a QByteArray because Qt Test stores a streamed C string as a
    // QString, which would not fit the column's type.
    const auto row = [](const char *name, const char *address, bool host, bool followed) {
        QTest::newRow(name) << QByteArray(address) << host << followed;
    };
    row("the search host", "https://yandex.ru/search/?text=x", true, true);
    row("the search host, capitals", "https://YANDEX.RU/search/?text=x", true, true);
    row("a host below it", "https://www.yandex.ru/search/", true, true);
    row("two levels below it", "https://m.search.yandex.ru/yandsearch?text=x", true, true);
    row("the short host", "https://ya.ru/search/?text=x", true, true);
    row("the short host, another port", "https://ya.ru:8443/search/", true, true);
    // The two answers differ here: the host belongs to the service, but without HTTPS the address
    // is not one to follow.
    row("plain HTTP", "http://yandex.ru/search/?text=x", true, false);
    row("not a results path", "https://yandex.ru/portal", true, false);
    row("the captcha", "https://yandex.ru/showcaptcha?retpath=x", true, false);
    row("another host's results", "https://search.example/search/?text=x", false, false);
    row("the host's name inside another", "https://yandex.ru.search.example/search/", false, false);
    row("a name that ends like it", "https://notyandex.ru/search/", false, false);
    // Hosts below yandex.ru are accepted, but ya.ru counts only as itself.
    row("below the short host", "https://evil.ya.ru/search/", false, false);
    row("the short host's name inside another", "https://ya.ru.example/search/", false, false);
    row("a name with a trailing dot", "https://yandex.ru./search/", false, false);
    row("an address", "https://127.0.0.1/search/", false, false);
    // Everything before the @ is user information; the host is search.example.
    row("the host as user name", "https://yandex.ru@search.example/search/", false, false);
    // The second letter is the Cyrillic а, so the host is a different name although it looks the
    // same.
    row("a look-alike in Cyrillic", "https://yаndex.ru/search/", false, false);
    row("no host", "https:///search/", false, false);
}

void TestCaptcha::serviceAddress()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, serviceHost);
    QFETCH(bool, followed);
    const QUrl url = QUrl::fromEncoded(address);
    QCOMPARE(isServiceHost(url), serviceHost);
    QCOMPARE(isResultsAddress(url), followed);
}

QTEST_GUILESS_MAIN(TestCaptcha)
#include "tst_captcha.moc"
