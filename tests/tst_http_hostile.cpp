// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hostile and malformed answers fed to the answer reader from memory, each in
// pieces of several sizes: every one ends as a clear error or the right page,
// never a crash, an endless wait or a cut page taken for whole.
#include "http/http_answer_reader.h"
#include "http/http_errors.h"

#include <QtTest>

using namespace pelmik;

namespace
{

// These messages are compared in full, so a change of wording in the reader fails the rows that
// expect it. Messages that belong to a single fault are spelled out in their own rows.
const QString Closed = "Connection Closed Gracefully.";
const QString TooLong = "Max line length exceeded.";
const QString BadStatus = "Invalid status line in the server's answer";
const QString BadLength = "Invalid Content-Length in the answer";
const QString BadChunk = "Invalid chunk size in the answer";
const QString BadCoding = "Unsupported transfer coding in the answer";

// An answer that ends in an error leaves page empty and reusable false, because readAnswer assigns
// them only after the reader has returned. An empty error with an empty page is still a success,
// as for a 204.
struct Outcome {
    QByteArray page;
    QString error;
    bool reusable = false;
};

// As the client reads an answer: head, judgement, body.
Outcome readAnswer(const QByteArray &bytes, qsizetype chunk)
{
    // chunk sets the size of the pieces in which the reader gets the bytes, so one answer can be
    // replayed with its line ends and numbers split at different places.
    MemoryByteSource source(bytes, chunk);
    HttpAnswerReader reader(source);
    Outcome o;
    try {
        const AnswerHead head = reader.readHead();
        // This has to come before the body: a throw here skips readBody, so a refused answer gives
        // an error and no page.
        judgeAnswer(head);
        o.page = reader.readBody(head);
        // Asked only after the body has been read, since bytes found behind it also decide the
        // result: "bytes after the framed body" has a good page but no reusable connection.
        o.reusable = reader.connectionReusable();
    } catch (const Exception &e) {
        // Only the program's own Exception counts as an orderly error. Anything else thrown would
        // leave this function instead of passing for an expected message.
        o.error = e.message();
    }
    return o;
}

// Each line in headers must bring its own line end; the blank line that closes the head is added
// here. With empty headers the status line is followed directly by that blank line.
QByteArray ok(const QByteArray &headers, const QByteArray &body = {})
{
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + body;
}

// The caller writes the complete framing, with sizes, line ends, last chunk and trailers, so a row
// can break any part of it.
QByteArray chunked(const QByteArray &chunks)
{
    return ok("Transfer-Encoding: chunked\r\n", chunks);
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data, which runs first and
// makes the rows; the slot then runs once for each row. The first two tests send their rows
// through readAnswer, while headerValues reads only the head.
class TestHttpHostile : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void lineLimitBoundary_data();
    void lineLimitBoundary();
    void headerValues_data();
    void headerValues();
};

void TestHttpHostile::answers_data()
{
    // Every row must stream its values in this order and with these types. A bare string literal
    // is stored as a QString, which suits the error column, so answer and page have to be
    // QByteArray values.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("reusable"); // checked only for a page

    // Matches the five bytes of "hello", the body in most rows. Rows that add a second length or a
    // faulty line rely on this one being right.
    const QByteArray five = "Content-Length: 5\r\n";
    // The status line.
    QTest::newRow("HTTP/0.9 body")
        << QByteArray("<html>page</html>\r\n") << QByteArray() << BadStatus << false;
    QTest::newRow("HTTPr") << QByteArray("HTTPr 200 OK\r\n\r\n") << QByteArray() << BadStatus
                           << false;
    QTest::newRow("HTP/1.1") << QByteArray("HTP/1.1 200 OK\r\n\r\n") << QByteArray() << BadStatus
                             << false;
    QTest::newRow("HTTP/01.1") << QByteArray("HTTP/01.1 200 OK\r\n\r\n") << QByteArray()
                               << BadStatus << false;
    QTest::newRow("HTTP/1.01") << QByteArray("HTTP/1.01 200 OK\r\n\r\n") << QByteArray()
                               << BadStatus << false;
    // A minor version of a hundred digits fits no integer type, so it has to be refused as text
    // and not wrapped into some small number.
    QTest::newRow("long minor version") << "HTTP/1." + QByteArray(100, '1') + " 200 OK\r\n\r\n"
                                        << QByteArray() << BadStatus << false;
    QTest::newRow("status -12") << QByteArray("HTTP/1.1 -12 OK\r\n\r\n") << QByteArray()
                                << BadStatus << false;
    QTest::newRow("status 2") << QByteArray("HTTP/1.1 2 OK\r\n\r\n") << QByteArray() << BadStatus
                              << false;
    QTest::newRow("status 400.100")
        << QByteArray("HTTP/1.1 400.100 X\r\n\r\n") << QByteArray() << BadStatus << false;
    // Four digits must not be read as status 200 with a 0 left over.
    QTest::newRow("status 2000") << QByteArray("HTTP/1.1 2000 X\r\n\r\n") << QByteArray()
                                 << BadStatus << false;
    QTest::newRow("two blanks before the status")
        << QByteArray("HTTP/1.1  200 OK\r\n\r\n") << QByteArray() << BadStatus << false;
    QTest::newRow("tab before the status")
        << QByteArray("HTTP/1.1\t200 OK\r\n\r\n") << QByteArray() << BadStatus << false;
    // Three digits make a well-formed status, so the line itself passes and the error is the
    // server's status line instead of BadStatus.
    QTest::newRow("status 999 is a failure")
        << QByteArray("HTTP/1.1 999 X\r\n\r\n") << QByteArray() << "HTTP/1.1 999 X" << false;
    // Odd but harmless status lines and line ends, accepted as they are.
    QTest::newRow("no reason") << QByteArray("HTTP/1.1 200\r\n" + five + "\r\nhello")
                               << QByteArray("hello") << QString() << true;
    QTest::newRow("empty reason") << QByteArray("HTTP/1.1 200 \r\n" + five + "\r\nhello")
                                  << QByteArray("hello") << QString() << true;
    QTest::newRow("non-ASCII reason")
        << QByteArray("HTTP/1.1 200 \xd0\x9e\xd0\x9a\r\n" + five + "\r\nhello")
        << QByteArray("hello") << QString() << true;
    QTest::newRow("bare LF line ends") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 5\n\nhello")
                                       << QByteArray("hello") << QString() << true;
    // Bytes that must never end or hide inside a line.
    QTest::newRow("bare CR inside a header")
        << ok("X: a\rContent-Length: 1\r\n" + five, "hello") << QByteArray()
        << "Stray CR in the server's answer" << false;
    QTest::newRow("bare CR in the status line")
        << QByteArray("HTTP/1.1 200 OK\rX\r\n" + five + "\r\nhello") << QByteArray()
        << "Stray CR in the server's answer" << false;
    // The NUL is added as a single char because a QByteArray made from a literal stops at the
    // first NUL, which would cut the row's answer short.
    QTest::newRow("NUL in the status line")
        << QByteArray("HTTP/1.1 200 O") + '\0' + "K\r\n\r\n"
        << QByteArray() << "NUL byte in the server's answer" << false;
    QTest::newRow("NUL in a header") << ok((QByteArray("X: a") + '\0' + "b\r\n") + five, "hello")
                                     << QByteArray() << "NUL byte in the server's answer" << false;
    // Header bombs.
    QByteArray many;
    // A thousand short lines come to only 9890 bytes, less than the 16384 allowed for one line, so
    // it is their number that is refused.
    for (int i = 0; i < 1000; ++i)
        many += "X-" + QByteArray::number(i) + ": y\r\n";
    QTest::newRow("a thousand header lines")
        << ok(many + five, "hello") << QByteArray()
        << "Too many header lines in the server's answer" << false;
    QByteArray fat;
    // Each line has 16003 bytes before its CR LF and so passes the limit for one line. The 70
    // together make 1120350 bytes, and the refusal has to come from the lines taken together.
    for (int i = 0; i < 70; ++i)
        fat += "X: " + QByteArray(16000, 'f') + "\r\n";
    QTest::newRow("a megabyte of headers")
        << ok(fat + five, "hello") << QByteArray() << "Too many header lines in the server's answer"
        << false;
    QByteArray many100;
    // Each interim head has just one header line. If the reader began counting anew with each
    // head, all 400 would pass and the page would be returned.
    for (int i = 0; i < 400; ++i)
        many100 += "HTTP/1.1 100 Continue\r\nX: y\r\n\r\n";
    QTest::newRow("limits span interim heads")
        << many100 + ok(five, "hello") << QByteArray()
        << "Too many header lines in the server's answer" << false;
    // Interim answers.
    QTest::newRow("100, 102, 103 skipped")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
                      "HTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n") +
               ok(five, "hello")
        << QByteArray("hello") << QString() << true;
    // An interim head is not the answer, so the reader goes on to look for another head and meets
    // the end of the data.
    QTest::newRow("EOF after a 1xx")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") << QByteArray() << Closed << false;
    QTest::newRow("101 nobody asked for")
        << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\nhello") << QByteArray()
        << "Unexpected protocol switch in the answer" << false;
    // Folding and header names.
    QTest::newRow("folded Content-Length")
        << ok("Content-Length:\r\n   5\r\n", "hello") << QByteArray("hello") << QString() << true;
    // The indented line has no header before it to continue. It must be neither joined to the
    // status line nor read as a length.
    QTest::newRow("blank-led line right after the status line")
        << QByteArray("HTTP/1.1 200 OK\r\n Content-Length: 5\r\n\r\nhello") << QByteArray()
        << "Continuation line after the status line" << false;
    // The line is ignored, not repaired: with a length of 2 the page would be "he". Without a
    // length the body runs to the close, hence the whole "hello" and no reuse.
    QTest::newRow("blank before the colon is no Content-Length")
        << ok("Content-Length : 2\r\n", "hello") << QByteArray("hello") << QString() << false;
    QTest::newRow("nameless lines skipped") << ok("no colon here\r\n: no name\r\n" + five, "hello")
                                            << QByteArray("hello") << QString() << true;
    // The indented line belongs to the skipped one above it. Read by itself it would give a length
    // of 1, in conflict with the real 5.
    QTest::newRow("continuation of a skipped line stays skipped")
        << ok("bad name: x\r\n Content-Length: 1\r\n" + five, "hello") << QByteArray("hello")
        << QString() << true;
    // Content-Length.
    for (const char *junk : {"crap", "6badness", "4 2", "", "+5", "0x5", "5,", "1e3"})
        QTest::addRow("Content-Length '%s'", junk)
            << ok("Content-Length: " + QByteArray(junk) + "\r\n", "hello") << QByteArray()
            << BadLength << false;
    QTest::newRow("negative Content-Length")
        << ok("Content-Length: -1\r\n", "hello") << QByteArray() << BadLength << false;
    // This is 2 to the 64th plus 1, which would wrap to a length of 1 in 64 bits and pass "h" off
    // as the page.
    QTest::newRow("Content-Length over 64 bits")
        << ok("Content-Length: 18446744073709551617\r\n", "hello") << QByteArray()
        << "Content-Length out of range in the answer" << false;
    // The largest signed 64-bit value is in range, so the page cap refuses it. That happens before
    // the body is awaited, or the five bytes present would end in Closed.
    QTest::newRow("huge Content-Length, short body")
        << ok("Content-Length: 9223372036854775807\r\n", "hello") << QByteArray()
        << "Max page size exceeded." << false;
    // The cap is 67108864 bytes, 64 times 1024 times 1024.
    QTest::newRow("Content-Length one over the page cap")
        << ok("Content-Length: 67108865\r\n", "hello") << QByteArray() << "Max page size exceeded."
        << false;
    QTest::newRow("EOF before Content-Length is met")
        << ok("Content-Length: 1000\r\n", "hello") << QByteArray() << Closed << false;
    QTest::newRow("duplicate equal Content-Length")
        << ok(five + five, "hello") << QByteArray("hello") << QString() << true;
    // Equal values in a list count as one, but the empty element in "5," above makes that value
    // invalid.
    QTest::newRow("Content-Length list of equal values")
        << ok("Content-Length: 5, 5\r\n", "hello") << QByteArray("hello") << QString() << true;
    QTest::newRow("differing Content-Length")
        << ok(five + "Content-Length: 4\r\n", "hello") << QByteArray()
        << "Conflicting Content-Length in the answer" << false;
    QTest::newRow("Content-Length blanks, tabs, leading zeros")
        << ok("Content-Length: \t 0005 \t\r\n", "hello") << QByteArray("hello") << QString()
        << true;
    // Chunked coding.
    QTest::newRow("chunked and Content-Length: chunked frames")
        << ok("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", "5\r\nhello\r\n0\r\n\r\n")
        << QByteArray("hello") << QString() << false;
    QTest::newRow("chunked not last")
        << ok("Transfer-Encoding: chunked, gzip\r\n", "5\r\nhello\r\n0\r\n\r\n") << QByteArray()
        << BadCoding << false;
    QTest::newRow("unknown coding")
        << ok("Transfer-Encoding: gzip, chunked\r\n", "5\r\nhello\r\n0\r\n\r\n") << QByteArray()
        << BadCoding << false;
    // Codings from separate header lines add up, so the second line is not dropped as a harmless
    // repeat in the way an equal Content-Length is.
    QTest::newRow("chunked twice")
        << ok("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n",
              "5\r\nhello\r\n0\r\n\r\n")
        << QByteArray() << BadCoding << false;
    // Seventeen hex digits make 2 to the 64th. Wrapped to 64 bits that is 0, the last chunk, and
    // the answer would end as an empty page.
    QTest::newRow("chunk size over 64 bits")
        << chunked("10000000000000000\r\nx\r\n0\r\n\r\n") << QByteArray()
        << "Chunk size out of range in the answer" << false;
    // There are more than sixteen digits but the value is 5, so the range check must go by value
    // and not by the count of digits.
    QTest::newRow("chunk size with leading zeros")
        << chunked("0000000000000000000005\r\nhello\r\n0\r\n\r\n") << QByteArray("hello")
        << QString() << true;
    // Hex 4000001 is 67108865, one byte over the cap, and is refused from the size line alone.
    QTest::newRow("chunk size over the page cap")
        << chunked("4000001\r\nx\r\n0\r\n\r\n") << QByteArray() << "Max page size exceeded."
        << false;
    // A blank before the digits is refused, while one between the digits and a semicolon is
    // accepted, as the extensions row below shows.
    for (const char *size : {"ILLEGAL", "2 junk", "0x5", "+5", "", "-5", " 5"})
        QTest::addRow("chunk size '%s'", size)
            << chunked(QByteArray(size) + "\r\nhello\r\n0\r\n\r\n") << QByteArray() << BadChunk
            << false;
    // The semicolon and the escaped quote inside the quoted value must not upset the size line.
    // The sizes 5 and 3 give "hello" and ", w".
    QTest::newRow("chunk extensions ignored")
        << chunked("5;a=b\r\nhello\r\n3 ; q=\"x;y\\\"\" ; z\r\n, w\r\n0;end\r\n\r\n")
        << QByteArray("hello, w") << QString() << true;
    QTest::newRow("chunk data not followed by CR LF")
        << chunked("5\r\nhelloXX\r\n0\r\n\r\n") << QByteArray()
        << "Chunk data not followed by CR LF" << false;
    QTest::newRow("chunk data followed by bare LF")
        << chunked("5\r\nhello\n0\r\n\r\n") << QByteArray("hello") << QString() << true;
    QTest::newRow("trailers discarded") << chunked("5\r\nhello\r\n0\r\nX-A: 1\r\nX-B: 2\r\n\r\n")
                                        << QByteArray("hello") << QString() << true;
    // All five bytes arrived, but without the zero-size chunk nothing shows that the page is
    // whole, so it is an error and no page is handed out.
    QTest::newRow("EOF before the last chunk")
        << chunked("5\r\nhello\r\n") << QByteArray() << Closed << false;
    QTest::newRow("EOF inside a chunk") << chunked("5\r\nhel") << QByteArray() << Closed << false;
    QTest::newRow("EOF after chunk data")
        << chunked("5\r\nhello") << QByteArray() << Closed << false;
    // The zero-size chunk alone is not the end either: the blank line after the trailers must come
    // too.
    QTest::newRow("EOF inside the trailers")
        << chunked("0\r\nX: 1\r\n") << QByteArray() << Closed << false;
    // Framing and reuse of the connection.
    QTest::newRow("no length: body to close")
        << ok("", "all of it") << QByteArray("all of it") << QString() << false;
    // A 204 has no body whatever its headers say. The five bytes stay unread behind the head, so
    // the connection cannot be used again.
    QTest::newRow("204 with a length and a body")
        << QByteArray("HTTP/1.1 204 No Content\r\n" + five + "\r\nhello") << QByteArray()
        << QString() << false;
    QTest::newRow("204 without a body")
        << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << QByteArray() << QString() << true;
    // What is left over would be taken for the answer to the next request, so the page is good but
    // the connection is not kept.
    QTest::newRow("bytes after the framed body")
        << ok(five, "helloHTTP/1.1 200 OK\r\n\r\n") << QByteArray("hello") << QString() << false;
    QTest::newRow("Connection: cloSE")
        << ok("Connection: cloSE\r\n" + five, "hello") << QByteArray("hello") << QString() << false;
    // The reader treats 1.0 like 1.1 here: a framed body leaves the connection reusable unless the
    // server says close.
    QTest::newRow("HTTP/1.0 without a Connection header kept")
        << QByteArray("HTTP/1.0 200 OK\r\n" + five + "\r\nhello") << QByteArray("hello")
        << QString() << true;
    QTest::newRow("HTTP/1.0 with Connection: close")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: Close\r\n" + five + "\r\nhello")
        << QByteArray("hello") << QString() << false;
    QTest::newRow("HTTP/1.0 with keep-alive")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n" + five + "\r\nhello")
        << QByteArray("hello") << QString() << true;
}

void TestHttpHostile::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, page);
    QFETCH(QString, error);
    QFETCH(bool, reusable);

    // Split reads must not change the outcome: a line, a chunk size or a CR LF
    // may arrive in pieces.
    for (qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(1) << 20}) {
        const Outcome o = readAnswer(answer, chunk);
        // The error is compared first because a failed QCOMPARE leaves the function, so an
        // unexpected message is reported instead of just a missing page.
        QCOMPARE(o.error, error);
        QCOMPARE(o.page, page);
        // Bytes after the body that have not arrived yet are the client's
        // probe's to notice; here they count once they are read.
        if (error.isEmpty() && chunk > answer.size())
            QCOMPARE(o.reusable, reusable);
    }
}

void TestHttpHostile::lineLimitBoundary_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("error");

    // Each line's length counts the bytes before its CR LF or bare LF.
    const auto status = [](int length, const char *end) {
        // The fixed part "HTTP/1.1 200 " is 13 bytes, so a length of 16384 takes 16371 filler
        // bytes. The other builders subtract their own prefixes: 3 for "X: " and "T: ", 2 for
        // "2;".
        return "HTTP/1.1 200 " + QByteArray(length - 13, 'r') + end + "Content-Length: 2\r\n\r\nok";
    };
    const auto header = [](int length, const char *end) {
        return "HTTP/1.1 200 OK\r\nX: " + QByteArray(length - 3, 'h') + end +
               "Content-Length: 2\r\n\r\nok";
    };
    const auto chunkSize = [](int length) {
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;" +
               QByteArray(length - 2, 'e') + "\r\nok\r\n0\r\n\r\n";
    };
    const auto trailer = [](int length) {
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nT: " +
               QByteArray(length - 3, 't') + "\r\n\r\n";
    };
    QTest::newRow("status line at the limit") << status(16384, "\r\n") << QString();
    QTest::newRow("status line over the limit") << status(16385, "\r\n") << TooLong;
    QTest::newRow("header line at the limit, CR LF") << header(16384, "\r\n") << QString();
    QTest::newRow("header line at the limit, bare LF") << header(16384, "\n") << QString();
    QTest::newRow("header line over the limit, CR LF") << header(16385, "\r\n") << TooLong;
    // With its LF this line takes 16386 bytes, as many as the accepted line of 16384 with CR LF.
    // Only a limit that leaves out the line end can tell the two apart.
    QTest::newRow("header line over the limit, bare LF") << header(16385, "\n") << TooLong;
    QTest::newRow("chunk-size line at the limit") << chunkSize(16384) << QString();
    QTest::newRow("chunk-size line over the limit") << chunkSize(16385) << TooLong;
    QTest::newRow("trailer line at the limit") << trailer(16384) << QString();
    QTest::newRow("trailer line over the limit") << trailer(16385) << TooLong;
    // No line end ever comes, so the reader has to give up at the limit and not gather the whole
    // megabyte and report Closed.
    QTest::newRow("endless line") << "HTTP/1.1 200 " + QByteArray(1 << 20, 'x') << TooLong;
}

void TestHttpHostile::lineLimitBoundary()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);
    // 16384 is 2340 times 7 plus 4, so with pieces of seven bytes the limit falls inside a piece.
    // The large size delivers each boundary row in one go.
    for (qsizetype chunk : {qsizetype(7), qsizetype(1) << 20}) {
        const Outcome o = readAnswer(answer, chunk);
        QCOMPARE(o.error, error);
        // In the row with the overlong trailer the chunk "ok" has already been read when the error
        // comes, and still no page may be returned.
        QCOMPARE(o.page, error.isEmpty() ? QByteArray("ok") : QByteArray());
    }
}

void TestHttpHostile::headerValues_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<QByteArray>>("values");

    QTest::newRow("names without regard to case")
        << QByteArray("SeT-CoOkIe: a=1\r\nset-cookie: b=2\r\n") << QByteArray("set-cookie")
        << QList<QByteArray>{"a=1", "b=2"};
    // Each line break with the blanks or tab after it becomes one blank, and the blanks after
    // "three" are dropped.
    QTest::newRow("continuations joined with one blank")
        << QByteArray("X-Long: one\r\n   two\r\n\tthree  \r\n") << QByteArray("x-long")
        << QList<QByteArray>{"one two three"};
    QTest::newRow("blanks around the value dropped")
        << QByteArray("Location: \t /x \t\r\n") << QByteArray("location")
        << QList<QByteArray>{"/x"};
}

void TestHttpHostile::headerValues()
{
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, name);
    QFETCH(QList<QByteArray>, values);
    MemoryByteSource source("HTTP/1.1 200 OK\r\n" + headers + "\r\n");
    HttpAnswerReader reader(source);
    // The order counts as well as the content: repeated headers must come back as separate values
    // in the order they were sent.
    QCOMPARE(reader.readHead().values(name), values);
}

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHttpHostile)
#include "tst_http_hostile.moc"
