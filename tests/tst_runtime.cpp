// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime/display_text.h"
#include "runtime/errors.h"
#include "runtime/int_field.h"
#include "runtime/random.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace pelmik;

// Checks the helpers beneath the program: reading integers, wording errors, turning errno values
// into error codes, drawing random numbers and making bytes readable. The tests share no state and
// can run in any order. Those with a _data partner run once for each of its rows; the other two go
// through their cases themselves. The last three belong together: isUtf8Text judges whether bytes
// are UTF-8, displayText reads them as that or as Windows-1251, and clippedDisplayText must show
// the beginning of what displayText gives.
Q_DECLARE_METATYPE(FileStep)

class TestRuntime : public QObject
{
    Q_OBJECT
private slots:
    void strToInt_data();
    void strToInt();
    void errorBoxText_data();
    void errorBoxText();
    void inOutMessages_data();
    void inOutMessages();
    void errnoCodes_data();
    void errnoCodes();
    void namedCodesMeanWhatTheySay();
    void randomDraws();
    void displayText_data();
    void displayText();
    void utf8Rule_data();
    void utf8Rule();
    void clippedDisplayText_data();
    void clippedDisplayText();
};

void TestRuntime::strToInt_data()
{
    // Where "ok" is false the value is a mere filler: StrToInt has to throw, and nothing is
    // compared with it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "5000" << true << 5000;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("leading blanks") << "   42" << true << 42;
    QTest::newRow("leading zeros") << "000017" << true << 17;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-7" << true << -7;
    QTest::newRow("blank then sign") << "  -12" << true << -12;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    // The cast gives the row the column's own type, which QtTest demands, and the long literal
    // holds 2147483648 before the cast narrows the negated number.
    QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("max + 1") << "2147483648" << false << 0;
    QTest::newRow("min - 1") << "-2147483649" << false << 0;
    QTest::newRow("huge") << "99999999999999999999" << false << 0;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("x hex") << "x10" << true << 16;
    QTest::newRow("X hex") << "Xff" << true << 255;
    QTest::newRow("0x hex") << "0x7FFFFFFF" << true << 2147483647;
    QTest::newRow("0X hex") << "0Xa" << true << 10;
    // Hex digits fill the 32 bits as a pattern and are not held to the largest positive int:
    // $FFFFFFFF is -1, while the decimal 2147483648 is refused.
    QTest::newRow("hex pattern all ones") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex pattern sign bit") << "$80000000" << true << int(-2147483648LL);
    QTest::newRow("hex 33 bits") << "$100000000" << false << 0;
    // Nine digits pass here and fail in the row with 33 bits, so the limit is on the value and not
    // on the number of digits.
    QTest::newRow("hex leading zeros") << "$000000001" << true << 1;
    // A sign may stand before the hex prefix, and it negates the value read: $10 is 16, so -16.
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("hex prefix alone") << "$" << false << 0;
    // The leading zero does not count as a number once an "x" follows it.
    QTest::newRow("0x alone") << "0x" << false << 0;
    QTest::newRow("bad hex digit") << "$1G" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    // Blanks are skipped in front only. A tab is not taken as a blank even there, as the next row
    // shows.
    QTest::newRow("trailing blank") << "5000 " << false << 0;
    QTest::newRow("leading tab") << "\t5" << false << 0;
    QTest::newRow("blank after sign") << "- 5" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    // U+0661 is a digit to Unicode, so a check by QChar::isDigit would let it in. Only ASCII
    // digits may count.
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\xd9\xa1") << false << 0;
}

void TestRuntime::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    try {
        const qint32 got = StrToInt(text);
        // Reached only when StrToInt returned. A row that expects a refusal fails here and reports
        // the number it got instead.
        QVERIFY2(ok, qPrintable(QStringLiteral("accepted as %1").arg(got)));
        QCOMPARE(got, value);
    } catch (const EConvertError &e) {
        QVERIFY2(!ok, qPrintable(e.message()));
        // The message quotes the input unchanged, blanks included: "5000 " keeps its trailing
        // blank between the quotes.
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestRuntime::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("file not found") << EInOutError(2).message() << "File not found.";
    // The message ends in ")", and no full stop is added after it.
    QTest::newRow("index -1 ends in parenthesis")
        << EListError(-1).message() << "List index out of bounds (-1)";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("already a stop") << "Connection Closed Gracefully."
                                    << "Connection Closed Gracefully.";
    QTest::newRow("ends in quote") << "'x' is not a valid integer value"
                                   << "'x' is not a valid integer value.";
    QTest::newRow("ends in apostrophe") << "it's '"
                                        << "it's '";
    // This row and the next mark the boundary. "." is 0x2E: a last character just above it gets a
    // stop, one just below does not. The bracket and apostrophe rows lie below it as well, letters
    // above.
    QTest::newRow("ends in slash (0x2F)") << "a/"
                                          << "a/.";
    QTest::newRow("ends in minus (0x2D)") << "a-"
                                          << "a-";
    QTest::newRow("cyrillic") << QString::fromUtf8("Ошибка") << QString::fromUtf8("Ошибка.");
}

void TestRuntime::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The global scope is spelled out because the test method of the same name hides the function
    // inside the class.
    QCOMPARE(::errorBoxText(message), shown);
}

void TestRuntime::inOutMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Invalid filename";
    QTest::newRow("4") << 4 << "Too many open files";
    QTest::newRow("5") << 5 << "File access denied";
    QTest::newRow("100") << 100 << "Read beyond end of file";
    QTest::newRow("101") << 101 << "Disk full";
    QTest::newRow("106") << 106 << "Invalid numeric input";
    // From here on the codes have no wording of their own and fall back to the bare number. 112 is
    // among them, although 101 reads "Disk full", so the two must not be merged.
    QTest::newRow("32 sharing") << 32 << "I/O error 32";
    QTest::newRow("112 disk full") << 112 << "I/O error 112";
    QTest::newRow("19 write protected") << 19 << "I/O error 19";
    QTest::newRow("29 write fault") << 29 << "I/O error 29";
    QTest::newRow("30 read fault") << 30 << "I/O error 30";
    QTest::newRow("59 network") << 59 << "I/O error 59";
}

void TestRuntime::inOutMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QCOMPARE(EInOutError(code).message(), message);
}

void TestRuntime::errnoCodes_data()
{
    QTest::addColumn<int>("err");
    // A type of the program's own can be a column only because it is declared as a metatype at the
    // top; QtTest keeps row values by their metatype.
    QTest::addColumn<FileStep>("step");
    QTest::addColumn<int>("code");

    const auto row = [](const char *name, int err, FileStep step, int code) {
        QTest::newRow(name) << err << step << code;
    };
    row("ENOENT", ENOENT, FileStep::Open, 2);
    row("ENOTDIR", ENOTDIR, FileStep::Open, 3);
    row("ENAMETOOLONG", ENAMETOOLONG, FileStep::Open, 3);
    row("EMFILE", EMFILE, FileStep::Open, 4);
    row("ENFILE", ENFILE, FileStep::Open, 4);
    row("EACCES", EACCES, FileStep::Open, 5);
    row("EPERM", EPERM, FileStep::Open, 5);
    row("EISDIR", EISDIR, FileStep::Open, 5);
    // A read-only file system gets its own code, apart from the 5 given for denied access.
    row("EROFS", EROFS, FileStep::Open, 19);
    // The same errno gives two codes, depending on the direction of the data: 30 for opening and
    // reading, 29 for writing and closing.
    row("EIO reading", EIO, FileStep::Read, 30);
    row("EIO opening", EIO, FileStep::Open, 30);
    row("EIO writing", EIO, FileStep::Write, 29);
    row("EIO closing", EIO, FileStep::Close, 29);
    row("ENOSPC writing", ENOSPC, FileStep::Write, 112);
    // Closing can report a full disk too, since a system may put off the real writing until then,
    // so it maps as writing does.
    row("ENOSPC closing", ENOSPC, FileStep::Close, 112);
    row("EDQUOT", EDQUOT, FileStep::Write, 112);
    row("ETXTBSY", ETXTBSY, FileStep::Open, 32);
    row("EAGAIN opening (a lease)", EAGAIN, FileStep::Open, 32);
    // The step decides here as well: 33 for reading but 32 for opening.
    row("EAGAIN reading (a lock)", EAGAIN, FileStep::Read, 33);
    row("ENETDOWN", ENETDOWN, FileStep::Read, 59);
    row("ENETUNREACH", ENETUNREACH, FileStep::Write, 59);
    row("EHOSTDOWN", EHOSTDOWN, FileStep::Open, 59);
    row("ECONNRESET", ECONNRESET, FileStep::Read, 59);
    row("ETIMEDOUT", ETIMEDOUT, FileStep::Read, 59);
    row("ESTALE", ESTALE, FileStep::Close, 59);
    row("ENOMEM", ENOMEM, FileStep::Read, 8);
    // A bad argument while opening gives 123, and the same errno while reading gives 87.
    row("EINVAL opening", EINVAL, FileStep::Open, 123);
    row("EINVAL reading", EINVAL, FileStep::Read, 87);
    row("ELOOP", ELOOP, FileStep::Open, 1921);
    row("EFBIG", EFBIG, FileStep::Write, 223);
    row("ENXIO", ENXIO, FileStep::Open, 21);
    row("EBUSY", EBUSY, FileStep::Open, 170);
    // An errno without a mapping falls back by step: 31 for opening, 30 for reading, 29 for
    // writing.
    row("unknown errno opening", 10000, FileStep::Open, 31);
    row("unknown errno reading", 10000, FileStep::Read, 30);
    row("unknown errno writing", 10000, FileStep::Write, 29);
}

void TestRuntime::errnoCodes()
{
    QFETCH(int, err);
    QFETCH(FileStep, step);
    QFETCH(int, code);
    QCOMPARE(EInOutError::codeFromErrno(err, step), code);
    // The error built from an errno must carry the same code as the bare mapping, so the two ways
    // cannot drift apart.
    QCOMPARE(EInOutError::fromErrno(err, step).errorCode(), code);
}

// Every errno the system knows, at every step: a code with a name of its own
// comes only from the errno values that mean it.
void TestRuntime::namedCodesMeanWhatTheySay()
{
    // Each code is listed with the errno values that may lead to it. An empty list means that no
    // errno may give that code at all. 32 and 112 are held to this too, though their messages are
    // only numbers.
    const QMap<int, QList<int>> meaning = {
        {2, {ENOENT}},
        {3, {ENOTDIR, ENAMETOOLONG}},
        {4, {EMFILE, ENFILE}},
        {5, {EACCES, EPERM, EISDIR}},
        {32, {ETXTBSY, EAGAIN}},
        {100, {}},
        {101, {}},
        {106, {}},
        {112, {ENOSPC, EDQUOT}},
    };
    // Linux's errno values end below 200. The numbers in the range that have no meaning are tried
    // as well, and must not land on a listed code either.
    for (int err = 1; err < 200; ++err) {
        for (const FileStep step :
             {FileStep::Open, FileStep::Read, FileStep::Write, FileStep::Close}) {
            const int code = EInOutError::codeFromErrno(err, step);
            // Codes outside the table are passed over. EIO shows what this catches: it is 5 on
            // Linux, so a mapping that handed errno through would call it "File access denied",
            // and EIO is not in the list for 5.
            if (meaning.contains(code))
                QVERIFY2(meaning[code].contains(err),
                         qPrintable(QStringLiteral("errno %1 (%2) gives code %3")
                                        .arg(err)
                                        .arg(QString::fromLocal8Bit(strerror(err)))
                                        .arg(code)));
        }
    }
}

void TestRuntime::randomDraws()
{
    RandomGenerator g;
    QList<quint32> draws;
    for (int i = 0; i < 5; ++i)
        draws << g.draw(4000);
    // A new generator starts from a fixed state, so the numbers can be written down. A change to
    // the starting state, the step or the scaling to the bound breaks this line.
    QCOMPARE(draws, (QList<quint32>{0, 125, 3444, 810, 1091}));

    // The state advances once per draw whatever the bound, 0 included.
    RandomGenerator a, b;
    // A bound of 0 is allowed and gives 0. The suffix makes both sides unsigned, as QCOMPARE needs
    // equal types.
    QCOMPARE(a.draw(0), 0u);
    b.draw(77);
    QCOMPARE(a.state(), b.state());
    // 125 is the second number of the list above, so the draw with bound 0 used up exactly one
    // step.
    QCOMPARE(a.draw(4000), 125u);
}

void TestRuntime::displayText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("example.com") << "example.com";
    QTest::newRow("utf-8") << QByteArray("\xd0\xbf\xd1\x80.\xd1\x80\xd1\x84")
                           << QString::fromUtf8("пр.рф");
    // The same text as in the row before, one byte to a letter. 0xEF would open a three-byte UTF-8
    // sequence, but 0xF0 cannot continue it.
    QTest::newRow("windows-1251") << QByteArray("\xef\xf0.\xf0\xf4") << QString::fromUtf8("пр.рф");
    QTest::newRow("empty") << QByteArray() << "";
    // Byte strings that look like UTF-8 but are not read as Windows-1251.
    QTest::newRow("cut sequence") << QByteArray("\xd0\xbf\xd1") << QString::fromUtf8("РїС");
    // One bad sequence changes the reading of the whole string: here each byte becomes a letter,
    // with no replacement character put in.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QString::fromUtf8("АЇ");
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QString::fromUtf8("н\u00a0Ђ");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUtf8("😀");
}

void TestRuntime::displayText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(::displayText(bytes), text);
}

// The rule's choice, judged a block of bytes at a time: every kind of
// sequence, valid or not, at the start, on each side of a block's edge and at
// the end of longer text, in Latin and in Cyrillic letters.
void TestRuntime::utf8Rule_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ascii") << QByteArray("a") << true;
    QTest::newRow("two bytes") << QByteArray("\xd0\xbf") << true;
    QTest::newRow("three bytes") << QByteArray("\xe4\xb8\xad") << true;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
    QTest::newRow("lowest two-byte") << QByteArray("\xc2\x80") << true;
    QTest::newRow("overlong two-byte, C0") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("overlong two-byte, C1") << QByteArray("\xc1\xbf") << false;
    // The rows go in pairs around each limit. E0 A0 80 is U+0800, the first character that needs
    // three bytes; E0 9F BF in the next row would be U+07FF, which fits in two and is therefore
    // invalid.
    QTest::newRow("lowest three-byte") << QByteArray("\xe0\xa0\x80") << true;
    QTest::newRow("overlong three-byte") << QByteArray("\xe0\x9f\xbf") << false;
    QTest::newRow("last before the surrogates") << QByteArray("\xed\x9f\xbf") << true;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    // Noncharacters are still valid UTF-8, so this one must not be turned away with the
    // surrogates.
    QTest::newRow("noncharacter U+FFFF") << QByteArray("\xef\xbf\xbf") << true;
    QTest::newRow("lowest four-byte") << QByteArray("\xf0\x90\x80\x80") << true;
    QTest::newRow("overlong four-byte") << QByteArray("\xf0\x8f\xbf\xbf") << false;
    // The highest code point there is. F4 90 80 80 in the next row would be U+110000.
    QTest::newRow("U+10FFFF") << QByteArray("\xf4\x8f\xbf\xbf") << true;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("F5 lead") << QByteArray("\xf5\x80\x80\x80") << false;
    QTest::newRow("FF byte") << QByteArray("\xff") << false;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    // Cut sequences stay invalid in the middle of a text too: what follows them there is an "a" or
    // the lead byte 0xD0, never a continuation byte that could complete them.
    QTest::newRow("two-byte lead alone") << QByteArray("\xd0") << false;
    QTest::newRow("three-byte cut short") << QByteArray("\xe4\xb8") << false;
    QTest::newRow("four-byte cut short") << QByteArray("\xf0\x9f\x98") << false;
    QTest::newRow("one continuation too many") << QByteArray("\xd0\xbf\xbf") << false;
    QTest::newRow("lead inside a sequence") << QByteArray("\xe4\xd0\xbf") << false;
    QTest::newRow("Windows-1251") << QByteArray("\xef\xf0") << false;
}

void TestRuntime::utf8Rule()
{
    QFETCH(QByteArray, sequence);
    QFETCH(bool, valid);
    // 32 and 64 bytes are edges of the blocks, and text is looked at in
    // stretches of 2048 bytes; the Cyrillic text is cut between its two-byte
    // letters only.
    const struct {
        QByteArray text;
        // Offsets in bytes. Those for the Cyrillic texts are even because an odd one would split a
        // letter and make the valid rows fail. A four-byte sequence put in at 30 takes bytes 30 to
        // 33 and so lies across the edge at 32; one at 2046 does the same at 2048.
        QList<qsizetype> cuts;
    } texts[] = {{QByteArray(80, 'a'), {0, 1, 29, 30, 31, 32, 33, 61, 62, 63, 64, 65}},
                 {QByteArray("\xd0\xbf").repeated(40), {0, 2, 28, 30, 32, 34, 60, 62, 64}},
                 {QByteArray("\xd0\xbf").repeated(2500), {2046, 2048, 4096, 4998}}};
    for (const auto &[text, cuts] : texts) {
        for (qsizetype at : cuts) {
            const QByteArray inside = text.left(at) + sequence + text.mid(at);
            QVERIFY2(isUtf8Text(inside) == valid, qPrintable("inside at " + QString::number(at)));
            // With nothing behind it, a sequence cut short has to be noticed from the end of the
            // input alone.
            const QByteArray atEnd = text.left(at) + sequence;
            QVERIFY2(isUtf8Text(atEnd) == valid,
                     qPrintable("at the end of " + QString::number(at)));
        }
    }
}

namespace
{
// A single UTF-16 unit, which is why the test below can take it off again by chopping one.
const QString Ellipsis = QString(QChar(0x2026));
} // namespace

void TestRuntime::clippedDisplayText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    const QString cyr = QString::fromUtf8("п");
    const QByteArray cyrUtf8("\xd0\xbf");
    const QByteArray cyr1251("\xef");
    const QString smile = QString::fromUtf8("😀");
    const QByteArray smileUtf8("\xf0\x9f\x98\x80");

    QTest::newRow("short") << QByteArray("example.com") << "example.com";
    QTest::newRow("1000 characters") << QByteArray(1000, 'a') << QString(1000, 'a');
    // The mark comes on top of the 1000 characters kept, so this result is 1001 long. Exactly 1000
    // characters, as in the row before, get no mark.
    QTest::newRow("1001 characters") << QByteArray(1001, 'a') << QString(1000, 'a') + Ellipsis;
    QTest::newRow("20 MB") << QByteArray(20 << 20, 'a') << QString(1000, 'a') + Ellipsis;
    QTest::newRow("utf-8, 1000 letters") << cyrUtf8.repeated(1000) << cyr.repeated(1000);
    QTest::newRow("utf-8, 1001 letters") << cyrUtf8.repeated(1001) << cyr.repeated(1000) + Ellipsis;
    // The prefix the clip decodes ends inside a two-byte letter: it must not
    // turn the entry into Windows-1251 nor show half a letter.
    QTest::newRow("utf-8 cut inside a letter")
        << "a" + cyrUtf8.repeated(5000) << "a" + cyr.repeated(999) + Ellipsis;
    // Two letters and 998 four-byte characters make up the 1000.
    QTest::newRow("utf-8 cut inside a four-byte character")
        << "ab" + smileUtf8.repeated(3000) << "ab" + smile.repeated(998) + Ellipsis;
    // The limit counts characters, not UTF-16 units: each of these takes two units in a QString,
    // so 2000 units go through unclipped.
    QTest::newRow("four-byte characters count once")
        << smileUtf8.repeated(1000) << smile.repeated(1000);
    QTest::newRow("windows-1251, 1001 letters")
        << cyr1251.repeated(1001) << cyr.repeated(1000) + Ellipsis;
    // Valid UTF-8 as far as the clip reads, but not as a whole: the whole
    // entry decides, as it does for the full text and the browser address.
    QTest::newRow("invalid byte far beyond the clip")
        << cyrUtf8.repeated(100000) + cyr1251 << QString::fromUtf8("Рї").repeated(500) + Ellipsis;
}

void TestRuntime::clippedDisplayText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString clipped = ::clippedDisplayText(bytes);
    // Lengths are compared first, so that a wrong clip is reported as two numbers before two long
    // strings are. They count UTF-16 units: 1999 for the row with "ab" before four-byte
    // characters.
    QCOMPARE(clipped.size(), shown.size());
    QCOMPARE(clipped, shown);
    // The clip is always the start of the whole text.
    QVERIFY(::displayText(bytes).startsWith(clipped.chopped(clipped.endsWith(Ellipsis) ? 1 : 0)));
}

// No window is opened here, so the tests run under a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestRuntime)
#include "tst_runtime.moc"
