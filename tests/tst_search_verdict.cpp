// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The verdict on an answer page, on small pages written in the structure the
// search service's results pages have had: the old marker, the title links of
// organic results in both class names, adverts, the service's "nothing found"
// in its forms over the years, and pages that are none of these.
// Links: pelmik_check.
#include "check/entry_address.h"
#include "check/search_verdict.h"

#include <QStringEncoder>
#include <QTest>
#include <QUrl>

using namespace pelmik;

namespace
{

// Builds small answer pages in memory and checks what judgePage() concludes from the page, its
// address and the entry looked for. The helpers below return fragments of markup, resultsPage()
// wraps them into a whole page, and the data functions combine them into rows. verdict() then
// compares the verdict for each row, while unrecognisedMessage() also passes the title judgePage()
// found on to unrecognisedAnswerMessage(). Rows share nothing but constants and helpers, so they
// can be added or reordered freely. The address below stays the same in all rows, even where the
// entry is another site, so the expected verdict follows the entry argument and not the address's
// text.
const QByteArray Query = "https://yandex.ru/search/?text=url%3D%22example.com%22";

QByteArray cp1251(const QString &text)
{
    // Windows-1251 is not one of Qt's built-in encodings, so looking it up by name needs a Qt
    // built with ICU. The result has one byte per Cyrillic letter, where the literals in this file
    // have two.
    QStringEncoder encoder("windows-1251");
    return encoder(text);
}

// A results page around its items, with the title a page with results has
// today.
QByteArray resultsPage(const QByteArray &items,
                       const QByteArray &title = "url:example.com — Яндекс: нашлось 148 тыс. "
                                                 "результатов")
{
    // The script holds a "nothing found" text on each page made here, so rows that expect InIndex
    // or CannotTell also prove that script text is not taken for the answer. Title and items go in
    // unescaped: a row must pass finished markup.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><script>var i18n={empty:'Ничего не нашли'};</script></head><body>"
           "<div class=\"HeaderDesktop\"><a class=\"Link\" href=\"https://yandex.ru/\">Яндекс</a>"
           "</div><div class=\"content\"><ul id=\"search-result\" class=\"serp-list\">" +
           items + "</ul></div></body></html>";
}

// An organic result as pages of 2026 have it: the title link, and the address
// line above it with the host in bold.
QByteArray result2026(const QByteArray &href, const QByteArray &shownHost = "example.com")
{
    // The address goes into two links, but only the second has the title link's class. The host
    // shown in bold is a separate argument, so a row can make it disagree with where the links go.
    return "<li class=\"serp-item serp-item_card\" data-cid=\"3\" data-fast=\"1\">"
           "<div class=\"Organic\"><div class=\"Organic-Path\"><a class=\"Link Path-Item\" "
           "href=\"" +
           href + "\"><b>" + shownHost +
           "</b><span>›reviews</span></a></div><div class=\"OrganicTitle\">"
           "<a class=\"Link OrganicTitle-Link\" rel=noopener tabindex=0 href=\"" +
           href +
           "\"><span class=\"OrganicTitle-LinkText\"><span class=\"OrganicTitleContentSpan\">"
           "Отзывы о <b>example</b></span></span></a></div><div class=\"OrganicText\">"
           "<span class=\"OrganicTextContentSpan\">Всё о <b>example</b>.</span></div></div></li>";
}

// The same as pages of 2019 to 2025 have it.
QByteArray result2019(const QByteArray &href)
{
    // The data-bem attribute is in single quotes and has double quotes inside, and it stands
    // before href. A reader that ended the value at the first double quote would lose the address.
    return "<li class=\"serp-item\" data-cid=\"0\"><h2 class=\"organic__title-wrapper\">"
           "<a class=\"link link_theme_normal organic__url i-bem\" data-bem='{\"link\":{}}' "
           "href=\"" +
           href +
           "\" target=\"_blank\"><div class=\"organic__url-text\">Title</div></a></h2>"
           "<div class=\"organic__subtitle\"><a class=\"link path__item\" href=\"" +
           href + "\"><b>example.com</b></a></div></li>";
}

// An advert: its title link has the organic classes. marks: what marks its
// block; href: where its title link goes.
QByteArray advert(const QByteArray &marks, const QByteArray &href)
{
    // Since the title link has both organic class names, its class cannot tell an advert from a
    // result. With marks empty, the sign has to come from the link's address or from a block put
    // around the item.
    return "<li class=\"serp-item\" " + marks +
           "><div class=\"Organic\"><a class=\"Link OrganicTitle-Link organic__url\" href=\"" +
           href + "\">Купите <b>example</b></a><a class=\"Path-Item\" href=\"" + href +
           "\"><b>example.com</b></a></div></li>";
}

// Its host is the counter's, so the advertiser's host appears in such an advert only as the bold
// text.
const QByteArray CounterLink = "https://yabs.yandex.ru/count/WYmejI_zO4u1_Gq0";

QByteArray emptyResults2026()
{
    // The page still has a serp-item, a related search whose link lacks the title classes. An item
    // in the list is therefore no proof of a result.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>url:example.com — Яндекс: "
           "ничего не найдено</title></head><body><div class=\"content\"><div "
           "class=\"EmptySearchResults\"><div class=\"EmptySearchResults-Title\">Ничего не "
           "нашли</div><div class=\"EmptySearchResults-Subtitle\">Переформулируйте запрос или "
           "поищите что-нибудь ещё</div></div><ul class=\"serp-list\"><li class=\"serp-item\" "
           "data-fast-name=\"related\"><a class=\"Link\" href=\"/search/?text=example\">example"
           "</a></li></ul></div></body></html>";
}

QByteArray emptyResults2018()
{
    // The title is the bare service name, so the message in the body has to carry the verdict
    // alone.
    return "<html><head><title>Яндекс</title></head><body><div class=\"misspell\">"
           "<div class=\"misspell__message\">По вашему запросу ничего не нашлось</div></div>"
           "</body></html>";
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data, calls that one first,
// and then runs the test once per row. Renaming one of a pair without the other leaves the test
// without its rows.
class TestSearchVerdict : public QObject
{
    Q_OBJECT
private slots:
    void verdict_data();
    void verdict();
    void unrecognisedMessage_data();
    void unrecognisedMessage();
};

// Values must follow the order and the exact types of the columns. Qt Test turns a bare string
// literal into a QString, which does not fit a QByteArray column, hence the QByteArray around
// plain text.
void TestSearchVerdict::verdict_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("pageAddress");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<Verdict>("expected");

    // An organic result for an unrelated host. Adding it to a page makes NotInIndex the right
    // answer when nothing matches the entry; without any organic result the answer would be
    // CannotTell.
    const QByteArray other = result2026("https://www.other.example/page/");
    const auto in = Verdict::InIndex;
    // The underscore is needed because "not" is a C++ keyword, another spelling of the ! operator.
    const auto not_ = Verdict::NotInIndex;
    const auto unknown = Verdict::CannotTell;

    // What keeps its verdict from the old layout.
    QTest::newRow("marker alone") << QByteArray("<p><b class=\"hghltd\">example</b></p>") << Query
                                  << QByteArray("example.com") << in;
    // Without the marker this page has neither results nor a "nothing found" text, so the verdict
    // is CannotTell and not NotInIndex.
    QTest::newRow("marker only in capitals")
        << QByteArray("<p>HGHLTD</p>") << Query << QByteArray("example.com") << unknown;

    // Organic results at the entry.
    QTest::newRow("2026 title link at the entry")
        << resultsPage(other + result2026("https://example.com/")) << Query
        << QByteArray("example.com") << in;
    QTest::newRow("2019 title link at the entry") << resultsPage(result2019("http://example.com/"))
                                                  << Query << QByteArray("example.com") << in;
    QTest::newRow("both classes on one link")
        << resultsPage("<li class=serp-item><a class=\"OrganicTitle-Link organic__url\" "
                       "href=\"https://example.com/\">x</a></li>")
        << Query << QByteArray("example.com") << in;
    // Capitals stand in different places on the two sides, so lowering the case of just one would
    // not make them equal.
    QTest::newRow("host in mixed case") << resultsPage(result2026("https://Msk.Example.ru/"))
                                        << Query << QByteArray("msk.example.RU") << in;
    QTest::newRow("www. on the link") << resultsPage(result2026("http://www.ExampleShop.ru/"))
                                      << Query << QByteArray("exampleshop.ru") << in;
    QTest::newRow("www. on the entry, scheme kept by the loader")
        << resultsPage(result2026("https://example.com/")) << Query
        << QByteArray("https://www.example.com") << in;
    // An entry without a path stands for its whole host. Once an entry names a path, that path has
    // to match, as the rows with /a and /b/ show.
    QTest::newRow("entry without a path, result deeper on its host")
        << resultsPage(result2026("https://www.example.com/reviews/page-10/")) << Query
        << QByteArray("example.com") << in;
    QTest::newRow("IDN entry, link in ACE")
        << resultsPage(result2026("https://xn--e1afmkfd.xn--p1ai/")) << Query
        << QByteArray("пример.рф") << in;
    // The entry's first bytes are EF E8, which is not valid UTF-8, so the encoding can be told
    // from the bytes themselves.
    QTest::newRow("IDN entry in Windows-1251")
        << resultsPage(result2026("https://xn--e1afmkfd.xn--p1ai/")) << Query
        << cp1251(QStringLiteral("пример.рф")) << in;
    QTest::newRow("ACE entry, link in Unicode")
        << resultsPage(result2026("https://www.пример.рф/")) << Query
        << QByteArray("xn--e1afmkfd.xn--p1ai") << in;
    QTest::newRow("same path, trailing slash on the link")
        << resultsPage(result2026("https://example.com/reviews/")) << Query
        << QByteArray("example.com/reviews") << in;
    QTest::newRow("same path, trailing slash on the entry")
        << resultsPage(result2026("https://example.com/reviews")) << Query
        << QByteArray("example.com/reviews/") << in;
    // In UTF-8 the two letters are D0 B6 and D0 BA, so the entry's path corresponds to
    // /%D0%B6%D0%BA. The link differs from that in the case of its hex digits and in its trailing
    // slash.
    QTest::newRow("Cyrillic path against its escapes in small letters")
        << resultsPage(result2026("https://example.com/%d0%b6%d0%ba/")) << Query
        << QByteArray("example.com/жк") << in;
    QTest::newRow("escapes in small letters against capitals")
        << resultsPage(result2026("https://example.com/%D0%B6")) << Query
        << QByteArray("example.com/%d0%b6") << in;
    // The href is markup, so its &amp; has to become & before the comparison; the entry is plain
    // text and has & already.
    QTest::newRow("&amp; in the href")
        << resultsPage("<li class=serp-item><a class=OrganicTitle-Link "
                       "href=\"https://example.com/item?id=1&amp;page=2\">x</a></li>")
        << Query << QByteArray("example.com/item?id=1&page=2") << in;
    QTest::newRow("unquoted href, fragment and scheme ignored")
        << resultsPage("<li class=serp-item><a class=OrganicTitle-Link rel=noopener tabindex=0 "
                       "href=http://example.com/a#top>x</a></li>")
        << Query << QByteArray("example.com/a") << in;
    QTest::newRow("protocol-relative href takes the page's scheme")
        << resultsPage("<li class=serp-item><a class=\"link organic__url\" "
                       "href=\"//example.com/a\">x</a></li>")
        << Query << QByteArray("example.com/a") << in;

    // Results elsewhere.
    QTest::newRow("results for other hosts only")
        << resultsPage(other + result2019("https://x.example/")) << Query
        << QByteArray("example.com") << not_;
    QTest::newRow("a subdomain is another host")
        << resultsPage(result2026("https://shop.example.com/")) << Query
        << QByteArray("example.com") << not_;
    QTest::newRow("another path on the entry's host")
        << resultsPage(result2026("https://example.com/b/")) << Query << QByteArray("example.com/a")
        << not_;
    QTest::newRow("another query on the entry's path")
        << resultsPage(result2026("https://example.com/item?id=2")) << Query
        << QByteArray("example.com/item?id=1") << not_;
    // Both links go to other.example, and the link's target decides, not the host displayed.
    QTest::newRow("entry's host bold in another result's address line")
        << resultsPage(result2026("https://other.example/", "example.com")) << Query
        << QByteArray("example.com") << not_;
    // OrganicTitle-LinkText begins with OrganicTitle-Link, so a class name has to be compared
    // whole and not by its beginning.
    QTest::newRow("a title's inner span is no title link")
        << resultsPage("<li class=serp-item><span class=OrganicTitle-LinkText><a "
                       "href=\"https://example.com/\">x</a></span></li>" +
                       other)
        << Query << QByteArray("example.com") << not_;

    // Adverts are no result at all.
    QTest::newRow("advert for the entry's host, through the counter")
        << resultsPage(advert("", CounterLink) + other) << Query << QByteArray("example.com")
        << not_;
    // The link goes straight to the entry's host, which leaves the block's data-fast-name as the
    // only sign of an advert.
    QTest::newRow("advert block linking the entry's host straight")
        << resultsPage(advert("data-fast-name=\"direct\"", "https://example.com/") + other) << Query
        << QByteArray("example.com") << not_;
    // The mark is on an element around the item, so the title link's ancestors have to be looked
    // at too.
    QTest::newRow("advert marked by its class")
        << resultsPage("<div class=\"serp-adv-item\">" + advert("", "https://example.com/") +
                       "</div>" + other)
        << Query << QByteArray("example.com") << not_;
    QTest::newRow("advert marked by its label")
        << resultsPage("<div aria-label=\"Реклама\">" + advert("", "https://example.com/") +
                       "</div>" + other)
        << Query << QByteArray("example.com") << not_;
    QTest::newRow("the service's own answer above the results")
        << resultsPage(advert("data-fast-name=\"neuro_answer\"", "https://example.com/") + other)
        << Query << QByteArray("example.com") << not_;
    // An advert is no evidence that the search returned results, so this page differs from one
    // with results for other hosts and gives CannotTell.
    QTest::newRow("adverts alone")
        << resultsPage(advert("", CounterLink)) << Query << QByteArray("example.com") << unknown;

    // The service found nothing.
    QTest::newRow("nothing found, 2024-2026")
        << emptyResults2026() << Query << QByteArray("example.com") << not_;
    QTest::newRow("nothing found, 2015-2020")
        << emptyResults2018() << Query << QByteArray("example.com") << not_;
    // The phrase can be recognised only if the page is decoded by the charset its meta element
    // declares; read as UTF-8, the Cyrillic bytes would be garbage.
    QTest::newRow("nothing found, earliest pages in Windows-1251")
        << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1251\"><title>" +
               cp1251(QStringLiteral("Яндекс")) + "</title></head><body><p>" +
               cp1251(QStringLiteral("Искомая комбинация слов нигде не встречается")) +
               "</p></body></html>"
        << Query << QByteArray("example.com") << not_;
    QTest::newRow("nothing found only in the title")
        << QByteArray("<html><head><title>example — Яндекс: ничего не найдено</title></head>"
                      "<body></body></html>")
        << Query << QByteArray("example.com") << not_;
    // The message stands before the result in the page, so the outcome rests on precedence and not
    // on which of them is met first.
    QTest::newRow("a result at the entry beats a \"nothing found\" text")
        << resultsPage("<li><p>По вашему запросу ничего не нашлось</p></li>" +
                       result2026("https://example.com/"))
        << Query << QByteArray("example.com") << in;

    // Pages that cannot be told.
    QTest::newRow("\"nothing found\" only in a script")
        << resultsPage("<li class=\"serp-item\">related</li>") << Query << QByteArray("example.com")
        << unknown;
    // judgePage() is not given the HTTP status, so a page like this has to be told by its content.
    QTest::newRow("error page served with 200")
        << QByteArray("<html><head><meta http-equiv=\"refresh\" content=\"10\"><title>400"
                      "</title></head><body><h1>400</h1><p>Bad request</p></body></html>")
        << Query << QByteArray("example.com") << unknown;
    QTest::newRow("empty body") << QByteArray() << Query << QByteArray("example.com") << unknown;
    // The length is given because a QByteArray made from a bare pointer would stop at the leading
    // zero byte and repeat the empty row. The 10 covers nine written bytes and the literal's
    // closing zero.
    QTest::newRow("not HTML") << QByteArray("\x00\x01\x02\xff<<<>>", 10) << Query
                              << QByteArray("example.com") << unknown;
    // The address is still that of the search, so the captcha has to be recognised from the page
    // itself.
    QTest::newRow("captcha form")
        << QByteArray(
               "<html><head><title>Are you not a robot?</title></head><body><form "
               "class=\"CheckboxCaptcha\" method=\"POST\" action=\"/checkcaptcha?key=a1\">"
               "<input class=\"CheckboxCaptcha-Button\" type=\"submit\"></form></body></html>")
        << Query << QByteArray("example.com") << Verdict::Captcha;
}

void TestSearchVerdict::verdict()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, pageAddress);
    QFETCH(QByteArray, entry);
    QFETCH(Verdict, expected);
    const PageVerdict got = judgePage(page, pageAddress, entry);
    // QCOMPARE leaves the function when it fails, so the entry's parsed host and path have to be
    // printed before it. They show whether the entry or the page was misread.
    if (got.verdict != expected) {
        const EntryAddress address(entry);
        qWarning() << "entry read as" << address.host() << address.pathAndQuery();
    }
    QCOMPARE(got.verdict, expected);
}

void TestSearchVerdict::unrecognisedMessage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("message");
    // The blanks and line breaks around the title are trimmed, so "\n  400 \n" ends up as "400".
    QTest::newRow("error page") << QByteArray("<title>\n  400 \n</title><h1>400</h1>")
                                << QStringLiteral("Ответ поиска не распознан: 400");
    QTest::newRow("no title") << QByteArray("<p>whatever</p>")
                              << QStringLiteral(
                                     "Ответ поиска не распознан: страница без заголовка");
    // A body of nothing but white space counts as an empty answer, not as a page without a title.
    QTest::newRow("blanks only") << QByteArray(" \r\n")
                                 << QStringLiteral("Ответ поиска не распознан: пустой ответ");
    // Of the 100 letters the first 80 stay and an ellipsis follows, making 81 characters after the
    // prefix.
    QTest::newRow("long title cut")
        << QByteArray("<title>" + QByteArray(100, 'x') + "</title>")
        << QStringLiteral("Ответ поиска не распознан: ") + QString(80, u'x') + QChar(0x2026);
}

void TestSearchVerdict::unrecognisedMessage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, message);
    const PageVerdict got = judgePage(page, Query, "example.com");
    QCOMPARE(got.verdict, Verdict::CannotTell);
    // The page is passed along with the title because an empty title alone could not tell an empty
    // answer from a page that has no title.
    QCOMPARE(unrecognisedAnswerMessage(page, got.title), message);
}

// Makes a main() with a QCoreApplication, so the test runs without a display. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSearchVerdict)
#include "tst_search_verdict.moc"
