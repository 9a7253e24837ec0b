// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linklist/link_list.h"
#include "runtime/errors.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace pelmik;

namespace
{

// A list of three entries, the middle one marked, the last one selected.
void fill(LinkList &list)
{
    // Row 1 carries the mark and row 2 the selection, so a test can tell a lost mark from a lost
    // selection. The entries go in first because setBad and setItemIndex both reject a row that is
    // not there yet.
    list.append("a.example");
    list.append("b.example");
    list.append("c.example");
    list.setBad(1);
    list.setItemIndex(2);
}

QList<bool> marksOf(const LinkList &list)
{
    // The result has one flag per entry in row order, so comparing it with a literal checks the
    // number of entries too. After fill() it reads false, true, false. An entry in the third state
    // counts as false here, since isBad is true for a tick alone.
    QList<bool> result;
    for (int i = 0; i < list.count(); ++i)
        result.append(list.isBad(i));
    return result;
}

} // namespace

// QtTest runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, so the two must be renamed together. The tests share no state: each builds its own
// LinkList and can be run alone.
class TestLinkList : public QObject
{
    Q_OBJECT
private slots:
    void indexError_data();
    void indexError();
    void marks_data();
    void marks();
    void checkBoxToggles();
    void thirdState_data();
    void thirdState();
    void selection_data();
    void selection();
    void selectionThroughTheView();
    void appendKeepsSelection();
    void resetsDropSelection_data();
    void resetsDropSelection();
    void display_data();
    void display();
    void modelConsistency();
};

using Access = std::function<void(LinkList &, int)>;
// A test table stores its cells by meta-type, so Qt has to know this function type before
// addColumn and QFETCH can carry it. The alias is needed as well: the comma in the std::function
// signature would split the macro's argument in two.
Q_DECLARE_METATYPE(Access)

void TestLinkList::indexError_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");

    // The lambdas are stored as Access rather than auto because a row accepts only values of the
    // column's declared type, and a bare lambda has a type of its own.
    const Access text = [](LinkList &l, int i) { l.text(i); };
    const Access isBad = [](LinkList &l, int i) { l.isBad(i); };
    const Access setBad = [](LinkList &l, int i) { l.setBad(i); };
    const Access setMark = [](LinkList &l, int i) { l.setMark(i, true); };
    const Access clearMark = [](LinkList &l, int i) { l.setMark(i, false); };

    // The rows run against the three entries of fill(), so valid indexes are 0 to 2. That makes -1
    // and 3 the nearest bad values on either side, and the message must repeat the index exactly
    // as it was passed.
    QTest::newRow("text -1") << text << -1 << "List index out of bounds (-1)";
    QTest::newRow("text count") << text << 3 << "List index out of bounds (3)";
    QTest::newRow("isBad -1") << isBad << -1 << "List index out of bounds (-1)";
    QTest::newRow("isBad count") << isBad << 3 << "List index out of bounds (3)";
    QTest::newRow("setBad -1") << setBad << -1 << "List index out of bounds (-1)";
    QTest::newRow("setBad far") << setBad << 1000 << "List index out of bounds (1000)";
    QTest::newRow("setMark count") << setMark << 3 << "List index out of bounds (3)";
    // Clearing has its own row because the bounds check must come before the question whether
    // there is a mark to clear; a quiet return for "nothing to do" would fail here.
    QTest::newRow("clear mark -5") << clearMark << -5 << "List index out of bounds (-5)";
}

void TestLinkList::indexError()
{
    QFETCH(Access, access);
    QFETCH(int, index);
    QFETCH(QString, message);

    LinkList list;
    fill(list);
    // The spy starts after fill(), whose setBad sends a dataChanged of its own; started earlier,
    // it would spoil the count of zero expected below.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    try {
        access(list, index);
        // QFAIL records the failure and leaves the test function, so the checks after the catch
        // run only once the error has been thrown.
        QFAIL("no EListError");
    } catch (const EListError &e) {
        QCOMPARE(e.message(), message);
        // The box shows it as it is: it ends in a parenthesis.
        QCOMPARE(errorBoxText(e.message()), message);
    }
    // A refused index must leave no trace: the same entries, marks and selection as fill() made,
    // and no signal to the view.
    QCOMPARE(list.count(), 3);
    QCOMPARE(marksOf(list), QList<bool>({false, true, false}));
    QCOMPARE(list.itemIndex(), 2);
    QCOMPARE(changed.count(), 0);
}

void TestLinkList::marks_data()
{
    // Steps on a list of three fresh entries: "bad N" is setBad(N), the
    // checks' way; "toggle N" is the user's click on the check box.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("expected");
    // Counts dataChanged signals, not steps. A step that leaves the mark as it was sends none, so
    // "bad 2" twice gives 1.
    QTest::addColumn<int>("changes");

    QTest::newRow("new entries are good") << QStringList{} << QList<bool>{false, false, false} << 0;
    QTest::newRow("set one") << QStringList{"bad 0"} << QList<bool>{true, false, false} << 1;
    QTest::newRow("setting twice changes nothing")
        << QStringList{"bad 2", "bad 2"} << QList<bool>{false, false, true} << 1;
    QTest::newRow("user clears a mark")
        << QStringList{"bad 1", "toggle 1"} << QList<bool>{false, false, false} << 2;
    // The click already ticks entry 0, so the check's setBad finds nothing to change: two steps,
    // one signal.
    QTest::newRow("user's mark, then a check's")
        << QStringList{"toggle 0", "bad 0"} << QList<bool>{true, false, false} << 1;
    // A user's clearing does not shield the entry from later checks. The mark goes on, off and on
    // again, which makes three signals.
    QTest::newRow("a check marks again what the user cleared")
        << QStringList{"bad 1", "toggle 1", "bad 1"} << QList<bool>{false, true, false} << 3;
}

void TestLinkList::marks()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, expected);
    QFETCH(int, changes);

    LinkList list;
    for (const char *t : {"a", "b", "c"})
        list.append(t);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    for (const QString &step : steps) {
        // Takes what follows the first space, so "bad 2" gives 2.
        const int i = step.section(' ', 1).toInt();
        if (step.startsWith("bad"))
            list.setBad(i);
        else
            list.setMark(i, !list.isBad(i));
    }
    QCOMPARE(marksOf(list), expected);
    QCOMPARE(changed.count(), changes);
    // Arguments 0 and 1 are the first and last changed index; being equal, they limit the repaint
    // to one row. The role list must name CheckStateRole: an empty list, which Qt reads as
    // "everything changed", would fail here.
    for (const QList<QVariant> &args : changed) {
        QCOMPARE(args.at(0).toModelIndex(), args.at(1).toModelIndex());
        QVERIFY(args.at(2).value<QList<int>>().contains(Qt::CheckStateRole));
    }
}

// What the view does on a click of the check box or Space.
void TestLinkList::checkBoxToggles()
{
    LinkList list;
    list.append("a.example");
    const QModelIndex row = list.index(0);
    // Without this flag the standard item delegate ignores clicks on the box, so setData would not
    // be reached from the view.
    QVERIFY(list.flags(row) & Qt::ItemIsUserCheckable);
    QCOMPARE(row.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // The new state arrives once as the enum itself and once, below, as a plain int; setData has
    // to understand both.
    QVERIFY(list.setData(row, QVariant::fromValue(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(list.isBad(0));
    QCOMPARE(row.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(list.setData(row, int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!list.isBad(0));
    // Entries are not edited as text.
    QVERIFY(!list.setData(row, QStringLiteral("x"), Qt::EditRole));
    QCOMPARE(list.text(0), QByteArray("a.example"));
}

void TestLinkList::thirdState_data()
{
    // Steps on a list of three fresh entries, "marksExported" first when
    // asked: "bad N" and "toggle N" as above; "unjudged N" is the run giving
    // up on the entry, "judged N" its "in the index". The states read '.'
    // clear, 'X' ticked, '?' could not be checked.
    QTest::addColumn<bool>("exportedFirst");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("states");
    // Counts entries whose state differs from what the last export saw, or from clear if there was
    // none. It is a count of entries, not of changes: "unjudged 0" then "bad 0" gives 1.
    QTest::addColumn<int>("unexported");

    QTest::newRow("the run gives up") << false << QStringList{"unjudged 1"} << ".?." << 1;
    // Giving up on an entry does not overwrite a tick, because a known bad verdict says more than
    // "could not be checked".
    QTest::newRow("a tick stays a tick")
        << false << QStringList{"bad 1", "unjudged 1"} << ".X." << 1;
    QTest::newRow("the next verdict: bad")
        << false << QStringList{"unjudged 0", "bad 0"} << "X.." << 1;
    QTest::newRow("the next verdict: in the index")
        << false << QStringList{"unjudged 0", "judged 0"} << "..." << 0;
    // The run's "in the index" removes only the third state; a tick stays until it is cleared
    // through setMark or the check box.
    QTest::newRow("in the index leaves a tick")
        << false << QStringList{"bad 2", "judged 2"} << "..X" << 1;
    QTest::newRow("the user's click ticks it")
        << false << QStringList{"unjudged 2", "toggle 2"} << "..X" << 1;
    QTest::newRow("a second click clears it")
        << false << QStringList{"unjudged 2", "toggle 2", "toggle 2"} << "..." << 0;
    // The export saw '?' on entry 0 and the click turns it into 'X', so the exported state is out
    // of date and the entry counts again.
    QTest::newRow("exported, then ticked by hand")
        << true << QStringList{"unjudged 0", "export", "toggle 0"} << "X.." << 1;
    QTest::newRow("exported, then cleared by a verdict")
        << true << QStringList{"unjudged 0", "unjudged 1", "export", "judged 1"} << "?.." << 1;
}

void TestLinkList::thirdState()
{
    QFETCH(bool, exportedFirst);
    QFETCH(QStringList, steps);
    QFETCH(QString, states);
    QFETCH(int, unexported);

    LinkList list;
    for (const char *t : {"a", "b", "c"})
        list.append(t);
    // Takes the all-clear list as the exported state before the steps begin.
    if (exportedFirst)
        list.marksExported();
    for (const QString &step : steps) {
        // For "export" there is no second word, so this gives 0, which that branch does not use.
        const int i = step.section(' ', 1).toInt();
        if (step.startsWith("bad"))
            list.setBad(i);
        else if (step.startsWith("unjudged"))
            list.setUnjudged(i);
        else if (step.startsWith("judged"))
            list.clearUnjudged(i);
        else if (step == "export")
            list.marksExported();
        else // the view's click, as checkBoxToggles shows it
            list.setData(list.index(i), list.isBad(i) ? Qt::Unchecked : Qt::Checked,
                         Qt::CheckStateRole);
    }
    QString got;
    int unjudged = 0;
    for (int i = 0; i < list.count(); ++i) {
        // The state is read back through the model as the view reads it, then compared with
        // isUnjudged, isBad and the spoken description, so the four cannot drift apart.
        const auto state = Qt::CheckState(list.index(i).data(Qt::CheckStateRole).toInt());
        got += state == Qt::PartiallyChecked ? u'?' : state == Qt::Checked ? u'X' : u'.';
        QCOMPARE(list.isUnjudged(i), state == Qt::PartiallyChecked);
        QCOMPARE(list.isBad(i), state == Qt::Checked);
        QCOMPARE(list.index(i).data(Qt::AccessibleDescriptionRole).toString(),
                 state == Qt::PartiallyChecked ? QStringLiteral("не удалось проверить")
                 : state == Qt::Checked        ? QStringLiteral("битая")
                                               : QStringLiteral("не отмечена"));
        unjudged += list.isUnjudged(i);
    }
    QCOMPARE(got, states);
    QCOMPARE(list.unexportedMarks(), unexported);
    QCOMPARE(list.unjudgedCount(), unjudged);
    // Nothing the user does makes the third state.
    QVERIFY(!list.setData(list.index(1), int(Qt::PartiallyChecked), Qt::CheckStateRole));
    // The refused call must also leave the entry as it was, whichever state the steps gave it.
    QCOMPARE(list.isUnjudged(1), states[1] == u'?');
}

void TestLinkList::selection_data()
{
    QTest::addColumn<int>("before"); // -1: none
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("after");

    QTest::newRow("select first") << -1 << 0 << true << 0;
    QTest::newRow("select last") << 0 << 2 << true << 2;
    // -1 is a valid argument that means "select nothing"; -2 is already out of range and keeps the
    // old selection.
    QTest::newRow("none") << 1 << -1 << true << -1;
    QTest::newRow("past the end refused") << 1 << 3 << false << 1;
    QTest::newRow("far past the end refused") << -1 << 100 << false << -1;
    QTest::newRow("below -1 refused") << 2 << -2 << false << 2;
}

void TestLinkList::selection()
{
    QFETCH(int, before);
    QFETCH(int, index);
    QFETCH(bool, accepted);
    QFETCH(int, after);

    LinkList list;
    fill(list);
    // Moves the selection away from row 2, where fill() left it, to the row's starting point.
    QVERIFY(list.setItemIndex(before));
    QCOMPARE(list.setItemIndex(index), accepted);
    QCOMPARE(list.itemIndex(), after);
    // itemIndex and the selection model the view uses must agree: no selected row for -1,
    // otherwise exactly that one.
    const QModelIndexList selected = list.selectionModel()->selectedRows();
    QCOMPARE(selected.size(), after < 0 ? 0 : 1);
    if (after >= 0)
        QCOMPARE(selected.first().row(), after);
}

// The view moves the shared selection model; the list must see it.
void TestLinkList::selectionThroughTheView()
{
    LinkList list;
    fill(list);
    list.selectionModel()->setCurrentIndex(list.index(1), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(list.itemIndex(), 1);
    // clearSelection leaves the current index on row 1, so itemIndex has to follow the selection
    // and not the current index to give -1.
    list.selectionModel()->clearSelection();
    QCOMPARE(list.itemIndex(), -1);
}

void TestLinkList::appendKeepsSelection()
{
    LinkList list;
    list.append("a.example");
    list.append("b.example");
    // Adding entries must not select one by itself, neither the first nor a later one.
    QCOMPARE(list.itemIndex(), -1);
    list.append("c.example");
    QCOMPARE(list.itemIndex(), -1);
    list.setItemIndex(1);
    list.setBad(1);
    list.append("d.example");
    QCOMPARE(list.itemIndex(), 1);
    QCOMPARE(marksOf(list), QList<bool>({false, true, false, false}));
    QCOMPARE(list.text(3), QByteArray("d.example"));
}

void TestLinkList::resetsDropSelection_data()
{
    QTest::addColumn<bool>("assign"); // else clear
    QTest::newRow("clear") << false;
    QTest::newRow("assign") << true;
}

void TestLinkList::resetsDropSelection()
{
    QFETCH(bool, assign);
    LinkList list;
    fill(list);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    if (assign) {
        PackedTexts texts;
        texts.append("x.example");
        texts.append("y.example");
        list.assign(std::move(texts));
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.text(1), QByteArray("y.example"));
        // fill() had marked row 1, so a false there shows that marks are not carried over by
        // position to the new entries.
        QCOMPARE(marksOf(list), QList<bool>({false, false}));
    } else {
        list.clear();
        QCOMPARE(list.count(), 0);
    }
    // One reset per call: attached views rebuild once, and the selection must be gone both as
    // selected rows and as current index.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(list.itemIndex(), -1);
    QVERIFY(!list.selectionModel()->hasSelection());
    QVERIFY(!list.selectionModel()->currentIndex().isValid());
}

void TestLinkList::display_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The long rows expect exactly 1000 characters before the ellipsis: a link of ten characters
    // 100 times, or a pair of characters 500 times.
    QTest::addColumn<QString>("shown");

    QTest::newRow("ascii") << QByteArray("example.com/page") << QStringLiteral("example.com/page");
    QTest::newRow("utf-8") << QByteArray("пример.рф") << QStringLiteral("пример.рф");
    // 0xef opens a three-byte UTF-8 sequence, but 0xf0 cannot continue it. The bytes are therefore
    // not UTF-8 and are read as windows-1251.
    QTest::newRow("windows-1251") << QByteArray("\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4")
                                  << QStringLiteral("пример.рф");
    QTest::newRow("markup as written")
        << QByteArray("site.example/<b>bold</b>") << QStringLiteral("site.example/<b>bold</b>");

    // Long entries show their first 1000 characters and an ellipsis.
    const QString more = QStringLiteral("…");
    // The shortest entry that is cut: one character past the limit is replaced by the ellipsis.
    QTest::newRow("1001 bytes") << QByteArray(1001, 'x') << QString(1000, 'x') + more;
    QTest::newRow("20 MB, one line of a CR-only file")
        << QByteArray("a.example/").repeated(2 << 20)
        << QStringLiteral("a.example/").repeated(100) + more;
    // The limit counts characters, not bytes. One repeat is 10 characters but 18 bytes, so the
    // shown part covers 1800 bytes; a cut at 1000 bytes would show too little.
    QTest::newRow("long utf-8") << QByteArray("пример.рф/").repeated(10000)
                                << QStringLiteral("пример.рф/").repeated(100) + more;
    QTest::newRow("long windows-1251")
        << QByteArray("\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4/").repeated(10000)
        << QStringLiteral("пример.рф/").repeated(100) + more;
    // UTF-8 for as far as the list reads, but not as a whole: the entry as a
    // whole decides, as it does for its query in the browser view.
    QTest::newRow("long utf-8 with one windows-1251 byte at its end")
        << QByteArray("\xd0\xbf").repeated(50000) + "\xef"
        << QStringLiteral("Рї").repeated(500) + more;
}

void TestLinkList::display()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    LinkList list;
    // Puts the tested entry at row 1, so its bytes do not begin at the start of the list's data.
    list.append("before.example");
    list.append(bytes);
    QCOMPARE(list.index(1).data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(list.index(1).data(Qt::DisplayRole).toString(), shown); // asked again
    QCOMPARE(list.text(1), bytes); // the bytes themselves never change
    // The view sizes its lines from the display text alone.
    QCOMPARE(list.index(1).data(Qt::SizeHintRole), QVariant());
    QCOMPARE(list.index(1).data(Qt::ToolTipRole), QVariant());

    // A new list at the same place shows its own entry, not the old one's
    // reading.
    PackedTexts other;
    other.append("first.example");
    // The new row 1 is 10000 bytes of windows-1251, again shown as 1000 characters. Row 1 was read
    // before the assign, so a reading kept by row number alone would show up here as the old text.
    other.append(QByteArray("\xef\xf0").repeated(5000));
    list.assign(std::move(other));
    QCOMPARE(list.index(1).data(Qt::DisplayRole).toString(),
             QStringLiteral("пр").repeated(500) + QStringLiteral("…"));
}

// Qt's own checker watches every signal the model sends while it is used the
// way the window and the checks use it.
void TestLinkList::modelConsistency()
{
    LinkList list;
    // The tester must be attached before fill() to see the first insertions. It is declared after
    // the list and so is destroyed before it, and in QtTest mode a broken model rule fails this
    // test.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(list);
    list.setMark(0, true);
    list.setData(list.index(0), int(Qt::Unchecked), Qt::CheckStateRole);
    PackedTexts texts;
    for (int i = 0; i < 100; ++i)
        texts.append(QByteArray::number(i));
    // Replaces three entries, one of them selected, with a hundred. The steps after it cover an
    // append following a reset, and one to a list that has just been emptied.
    list.assign(std::move(texts));
    list.append("tail");
    list.clear();
    list.append("again");
}

// The model and its selection model need only a QCoreApplication, so the tests run without a
// display.
QTEST_GUILESS_MAIN(TestLinkList)
#include "tst_link_list.moc"
