#include "runtime/display_text.h"
#include "runtime/errors.h"
#include "runtime/int_field.h"
#include "runtime/random.h"

#include <QtTest>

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
    void randomDraws();
    void displayText_data();
    void displayText();
};

void TestRuntime::strToInt_data()
{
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
    QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("max + 1") << "2147483648" << false << 0;
    QTest::newRow("min - 1") << "-2147483649" << false << 0;
    QTest::newRow("huge") << "99999999999999999999" << false << 0;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("x hex") << "x10" << true << 16;
    QTest::newRow("X hex") << "Xff" << true << 255;
    QTest::newRow("0x hex") << "0x7FFFFFFF" << true << 2147483647;
    QTest::newRow("0X hex") << "0Xa" << true << 10;
    QTest::newRow("hex pattern all ones") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex pattern sign bit") << "$80000000" << true << int(-2147483648LL);
    QTest::newRow("hex 33 bits") << "$100000000" << false << 0;
    QTest::newRow("hex leading zeros") << "$000000001" << true << 1;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("hex prefix alone") << "$" << false << 0;
    QTest::newRow("0x alone") << "0x" << false << 0;
    QTest::newRow("bad hex digit") << "$1G" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    QTest::newRow("trailing blank") << "5000 " << false << 0;
    QTest::newRow("leading tab") << "\t5" << false << 0;
    QTest::newRow("blank after sign") << "- 5" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\xd9\xa1") << false << 0;
}

void TestRuntime::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    try {
        const qint32 got = StrToInt(text);
        QVERIFY2(ok, qPrintable(QStringLiteral("accepted as %1").arg(got)));
        QCOMPARE(got, value);
    } catch (const EConvertError &e) {
        QVERIFY2(!ok, qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestRuntime::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("file not found") << EInOutError(2).message() << "File not found.";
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
    QTest::newRow("32 sharing") << 32 << "I/O error 32";
    QTest::newRow("112 disk full") << 112 << "I/O error 112";
}

void TestRuntime::inOutMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QCOMPARE(EInOutError(code).message(), message);
}

void TestRuntime::randomDraws()
{
    RandomGenerator g;
    QList<quint32> draws;
    for (int i = 0; i < 5; ++i)
        draws << g.draw(4000);
    QCOMPARE(draws, (QList<quint32>{0, 125, 3444, 810, 1091}));

    // The state advances once per draw whatever the bound, 0 included.
    RandomGenerator a, b;
    QCOMPARE(a.draw(0), 0u);
    b.draw(77);
    QCOMPARE(a.state(), b.state());
    QCOMPARE(a.draw(4000), 125u);
}

void TestRuntime::displayText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("example.com") << "example.com";
    QTest::newRow("utf-8") << QByteArray("\xd0\xbf\xd1\x80.\xd1\x80\xd1\x84")
                           << QString::fromUtf8("пр.рф");
    QTest::newRow("windows-1251") << QByteArray("\xef\xf0.\xf0\xf4") << QString::fromUtf8("пр.рф");
    QTest::newRow("empty") << QByteArray() << "";
}

void TestRuntime::displayText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(::displayText(bytes), text);
}

QTEST_GUILESS_MAIN(TestRuntime)
#include "tst_runtime.moc"
