// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/browser_address.h"
#include "check/browser_view.h"
#include "check/manual_check.h"
#include "check/query_url.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"

#include <QtTest>

using namespace pelmik;

namespace
{

// Refuses what the real view refuses, and records the rest.
class RecordingView : public BrowserView
{
public:
    // A refused address throws before anything is recorded, so visited and begun stay as they
    // were. The over-long rows rely on this when they expect no address for the refused entry.
    void navigate(const QByteArray &url) override
    {
        // An empty text means no objection. The second check, which needs the parsed URL, runs
        // only when the length check has passed.
        QString refusal = lengthRefusal(browserAddressLength(url));
        if (refusal.isEmpty())
            refusal = browserRefusal(browserUrl(url));
        if (!refusal.isEmpty())
            throw Exception(refusal);
        visited << url;
        ++begun;
    }
    quint64 pagesBegun() const override { return begun; }
    QList<QByteArray> visited;
    // Kept apart from the number of visited addresses, because step L begins a page without a
    // navigate() call.
    quint64 begun = 0;
};

// The steps of a manual check, one letter each: S start, N next, M mark bad,
// 0..9 select that row by hand, - clear the selection, L the view goes to
// another page by itself (a link, the run's tick, a captcha), R the list is
// loaded anew with the same lines reversed.
struct Outcome {
    int selection;
    QList<QByteArray> visited;
    QList<bool> marks;
    // A later failure overwrites it, but a later step that succeeds does not clear it.
    QString error; // of the last step that failed
};

// Each call builds its own list, view and check, so rows share no state. The steps run in order,
// and the result is read only after the last one.
Outcome play(const QList<QByteArray> &entries, const QString &steps)
{
    LinkList list;
    for (const QByteArray &e : entries)
        list.append(e);
    RecordingView view;
    ManualCheck check(list, view);
    Outcome out;
    for (const QChar step : steps) {
        // The try stands inside the loop so that a failing step ends only itself. The steps after
        // it still run, and the selection and marks are still collected.
        try {
            switch (step.unicode()) {
            case 'S':
                check.start();
                break;
            case 'N':
                check.next();
                break;
            case 'M':
                check.markBad();
                break;
            case '-':
                list.setItemIndex(-1);
                break;
            case 'L':
                ++view.begun;
                break;
            case 'R': {
                // Taken from the original entries, not from the list, so a second R gives the same
                // reversed order again.
                QList<QByteArray> reversed(entries.rbegin(), entries.rend());
                list.clear();
                for (const QByteArray &e : reversed)
                    list.append(e);
                // With a.example and b.example, row 0 is now b.example, while the view still has
                // what it showed before.
                list.setItemIndex(0);
                break;
            }
            default:
                // One digit reaches rows 0 to 9 only. A letter with no case of its own has the
                // digit value -1 and so clears the selection, as '-' does.
                list.setItemIndex(step.digitValue());
            }
        } catch (const Exception &e) {
            out.error = e.message();
        }
    }
    out.selection = list.itemIndex();
    out.visited = view.visited;
    // One value per row in the list's final order, which after R is the reversed one.
    for (int i = 0; i < list.count(); ++i)
        out.marks << list.isBad(i);
    return out;
}

} // namespace

class TestManualCheck : public QObject
{
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
};

void TestManualCheck::steps_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QList<QByteArray>>("visited");
    QTest::addColumn<QList<bool>>("marks");
    QTest::addColumn<QString>("error");

    const QList<QByteArray> ab = {"a.example", "b.example"};
    // The expected addresses are built with MakeQueryUrl, so the rows test which entry is shown
    // and not how its query is spelled.
    const QByteArray qa = MakeQueryUrl("a.example");
    const QByteArray qb = MakeQueryUrl("b.example");

    QTest::newRow("next from no selection, then next")
        << ab << "NN" << 1 << QList<QByteArray>{qa, qb} << QList<bool>{false, false} << "";
    // Start goes to row 0 whatever was selected: row 1 is never shown.
    QTest::newRow("start with the second selected")
        << ab << "1S" << 0 << QList<QByteArray>{qa} << QList<bool>{false, false} << "";
    QTest::newRow("start with the first selected")
        << ab << "0S" << 0 << QList<QByteArray>{qa} << QList<bool>{false, false} << "";
    // S shows row 0 and N row 1. Step 0 selects the first row without navigating, so the last N
    // shows row 1 again and the third entry is not reached.
    QTest::newRow("next continues from a clicked line")
        << QList<QByteArray>{"a.example", "b.example", "c.example"} << "SN0N" << 1
        << QList<QByteArray>{qa, qb, qb} << QList<bool>{false, false, false} << "";
    QTest::newRow("next on the last entry shows it again")
        << ab << "SNN" << 1 << QList<QByteArray>{qa, qb, qb} << QList<bool>{false, false} << "";
    QTest::newRow("ampersand by start and by next")
        << QList<QByteArray>{"a.example/?x=1&y=2", "b&c"} << "SN" << 1
        << QList<QByteArray>{MakeQueryUrl("a.example/?x=1&y=2"), MakeQueryUrl("b&c")}
        << QList<bool>{false, false} << "";
    // The second M must leave the mark set; a toggle would end with false.
    QTest::newRow("mark bad twice")
        << ab << "NNMM" << 1 << QList<QByteArray>{qa, qb} << QList<bool>{false, true} << "";
    // The mark goes only to the entry whose answer the view shows.
    const QString notShown = ManualCheck::NotShownMessage;
    // S and N begin pages 1 and 2, and L makes the count 3 with the selection unchanged.
    QTest::newRow("mark after the view went elsewhere")
        << ab << "SNLM" << 1 << QList<QByteArray>{qa, qb} << QList<bool>{false, false} << notShown;
    QTest::newRow("mark after another line was selected by hand")
        << ab << "S1M" << 1 << QList<QByteArray>{qa} << QList<bool>{false, false} << notShown;
    // After R row 0 holds b.example, but the view was sent to a.example when that was row 0.
    // Comparing row numbers alone would mark the wrong entry.
    QTest::newRow("mark after the list was loaded anew")
        << ab << "SR0M" << 0 << QList<QByteArray>{qa} << QList<bool>{false, false} << notShown;
    // The second N stays on the last row and begins a fresh page for it, after which the mark is
    // accepted.
    QTest::newRow("mark after showing the line again")
        << ab << "SNLNM" << 1 << QList<QByteArray>{qa, qb, qb} << QList<bool>{false, true} << "";
    // Nothing in the view to contradict the selection.
    QTest::newRow("mark a line selected by hand before anything was shown")
        << ab << "1M" << 1 << QList<QByteArray>{} << QList<bool>{false, true} << "";
    QTest::newRow("mark bad with no selection")
        << ab << "M" << -1 << QList<QByteArray>{} << QList<bool>{false, false}
        << "List index out of bounds (-1)";
    // The view still shows the first entry, yet the missing selection decides which error is
    // reported.
    QTest::newRow("mark bad after selection cleared")
        << ab << "S-M" << -1 << QList<QByteArray>{qa} << QList<bool>{false, false}
        << "List index out of bounds (-1)";
    // The selection moves to an entry whose query is too long for the view;
    // nothing is shown for it and the refusal is reported.
    const QByteArray tooLong(MaxBrowserAddress / 2, 'x');
    // The entry itself is half the limit; it is the query built from it that goes over.
    QTest::newRow("over-long query by next")
        << QList<QByteArray>{"a.example", tooLong} << "SN" << 1 << QList<QByteArray>{qa}
        << QList<bool>{false, false}
        << QStringLiteral(
               "The address is at least %1 characters long; the browser view takes at most %2")
               .arg(MakeQueryUrl(tooLong).size())
               .arg(MaxBrowserAddress);
    // Escaped, an entry of fewer bytes than that is too long already.
    const QByteArray escapes = QByteArray("&\xff").repeated(MaxBrowserAddress / 12 + 1);
    // The size reported here is that of the encoded URL, while the row above reports the raw
    // query. The selection stays on the refused entry.
    QTest::newRow("over-long query by start, escapes counted")
        << QList<QByteArray>{escapes} << "S" << 0 << QList<QByteArray>{} << QList<bool>{false}
        << QStringLiteral("The address is %1 characters long; the browser view takes at most %2")
               .arg(browserUrl(MakeQueryUrl(escapes)).toEncoded().size())
               .arg(MaxBrowserAddress);
    // Here M raises no index error although nothing is selected, unlike the same step on a list
    // with entries.
    QTest::newRow("empty list does nothing")
        << QList<QByteArray>{} << "SNM" << -1 << QList<QByteArray>{} << QList<bool>{} << "";
}

void TestManualCheck::steps()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QString, steps);
    QFETCH(int, selection);
    QFETCH(QList<QByteArray>, visited);
    QFETCH(QList<bool>, marks);
    QFETCH(QString, error);

    const Outcome out = play(entries, steps);
    QCOMPARE(out.selection, selection);
    QCOMPARE(out.visited, visited);
    QCOMPARE(out.marks, marks);
    // Rows that expect an empty text also fail when a step throws with a message, so an unexpected
    // refusal cannot pass unnoticed.
    QCOMPARE(out.error, error);
}

QTEST_GUILESS_MAIN(TestManualCheck)
#include "tst_manual_check.moc"
