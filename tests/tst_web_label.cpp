// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/web_label.h"
#include "support/opened_urls.h"

#include <QEnterEvent>
#include <QtTest>

using namespace pelmik;

namespace
{

// Colours picked so that every look of the label is told apart by its pixels.
const QColor under(0xFF, 0x00, 0xFF); // the parent behind the label
const QColor backEnter(0xFF, 0xFF, 0x00);
const QColor backLeave(0x00, 0xFF, 0x00);
const QColor textEnter(0xFF, 0x00, 0x00);
const QColor textLeave(0x00, 0x00, 0xFF);
const QColor rim(0x00, 0xFF, 0xFF);

const QString address = QStringLiteral("http://pelmik.example/latest?from=1.02");

// Counts paint events and then lets the base class paint as usual, so the look under test stays
// the same. The count depends on the platform, so tests compare it before and after an action
// instead of expecting a fixed number.
class CountingLabel : public TVrWebLabel
{
public:
    using TVrWebLabel::TVrWebLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        TVrWebLabel::paintEvent(event);
    }
};

// A label on a magenta parent, so a transparent label shows magenta.
struct Fixture {
    // The label is created as a child of this widget, which deletes it, so nothing else may delete
    // the label.
    QWidget parent;
    CountingLabel *label;

    Fixture()
    {
        parent.resize(200, 60);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, under);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);

        label = new CountingLabel(&parent);
        // At 140 by 34 the label's own points run from (0, 0) to (139, 33). The rows of
        // mouseRelease_data() are built on these numbers, so change both together.
        label->setGeometry(10, 10, 140, 34);
        label->setCaption(QStringLiteral("MMMM"));
        label->setURL(address);
        // A pixel size keeps the glyphs the same height at any screen DPI, and large bold letters
        // leave enough pixels in the pure text colour for pixelsOf() to count. Both states share
        // the font, so they differ in colour alone.
        QFont font;
        font.setPixelSize(22);
        font.setBold(true);
        label->setFontEnter({font, textEnter});
        label->setFontLeave({font, textLeave});
        label->setColorEnter(backEnter);
        label->setColorLeave(backLeave);
    }

    void enter()
    {
        // The three points are the local, window and global positions: local (5, 5) in a label
        // placed at (10, 10) is (15, 15) in the parent. sendEvent() delivers at once, so the state
        // has changed when enter() returns and no real pointer is needed.
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QCoreApplication::sendEvent(label, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(label, &event);
    }

    // What the label's place on the parent looks like now.
    QImage picture() { return parent.grab(label->geometry()).toImage(); }
};

// Counts exact matches. Antialiased glyph edges are blends of text and background and match
// neither colour, so the result is lower than the area the letters cover.
int pixelsOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == color.rgb())
                ++count;
        }
    }
    return count;
}

} // namespace

class TestWebLabel : public OpenedUrlsTest
{
    Q_OBJECT
private slots:
    void startsAwayWithHandCursor();
    void enterAndLeaveSwitchTheLook();
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // for each row. The two names must stay paired, and each QFETCH must match a column in name
    // and type.
    void stateChangesRepaint_data();
    void stateChangesRepaint();
    void paintedLook_data();
    void paintedLook();
    void mouseRelease_data();
    void mouseRelease();
    void keysDoNothing_data();
    void keysDoNothing();
};

void TestWebLabel::startsAwayWithHandCursor()
{
    Fixture f;
    // No enter event has been sent yet, so the leave look has to be the initial one.
    QVERIFY(!f.label->isMouseOver());
    QCOMPARE(f.label->currentFont().color, textLeave);
    QCOMPARE(f.label->currentColor(), backLeave);
    QCOMPARE(f.label->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f.label->URL(), address);
}

void TestWebLabel::enterAndLeaveSwitchTheLook()
{
    Fixture f;
    f.enter();
    QVERIFY(f.label->isMouseOver());
    QCOMPARE(f.label->currentFont().color, textEnter);
    QCOMPARE(f.label->currentColor(), backEnter);

    f.leave();
    QVERIFY(!f.label->isMouseOver());
    QCOMPARE(f.label->currentFont().color, textLeave);
    QCOMPARE(f.label->currentColor(), backLeave);

    // A second enter after a leave works again: the state is not one-shot.
    f.enter();
    QVERIFY(f.label->isMouseOver());
    // Moving the pointer in and out must not open the address.
    QVERIFY(opener->urls.isEmpty());
}

void TestWebLabel::stateChangesRepaint_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("enter") << "enter";
    QTest::newRow("leave after enter") << "leave";
    QTest::newRow("left release") << "click";
    QTest::newRow("disabled while over") << "disable";
}

void TestWebLabel::stateChangesRepaint()
{
    QFETCH(QString, action);
    Fixture f;
    f.parent.show();
    // Paint events reach only a window that is on the screen; without this wait the count could
    // stay at zero whatever the label does.
    QVERIFY(QTest::qWaitForWindowExposed(&f.parent));
    if (action == "leave" || action == "disable")
        f.enter();
    // Delivers the paints still pending from show() and from the preparing enter(), so that they
    // are not counted as the result of the action.
    QCoreApplication::processEvents();
    const int before = f.label->paints;

    if (action == "enter")
        f.enter();
    else if (action == "leave")
        f.leave();
    else if (action == "click")
        QTest::mouseClick(f.label, Qt::LeftButton, {}, QPoint(5, 5));
    else
        f.label->setEnabled(false);
    // A repaint request is merely queued, and the paint event arrives when the events are
    // processed.
    QCoreApplication::processEvents();

    QVERIFY2(f.label->paints > before, "the label was not repainted");
}

void TestWebLabel::paintedLook_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");

    QTest::newRow("away") << false << false << false << true << backLeave << textLeave;
    QTest::newRow("over") << false << false << true << true << backEnter << textEnter;
    // A disabled label is expected in its leave colours even under the pointer, so being disabled
    // outranks being over.
    QTest::newRow("over, disabled") << false << false << true << false << backLeave << textLeave;
    QTest::newRow("away, disabled") << false << false << false << false << backLeave << textLeave;
    QTest::newRow("transparent away") << true << false << false << true << under << textLeave;
    QTest::newRow("transparent over") << true << false << true << true << under << textEnter;
    QTest::newRow("outline over") << false << true << true << true << backEnter << textEnter;
    QTest::newRow("outline, transparent, away")
        << true << true << false << true << under << textLeave;
}

void TestWebLabel::paintedLook()
{
    QFETCH(bool, transparent);
    QFETCH(bool, outline);
    QFETCH(bool, over);
    QFETCH(bool, enabled);
    QFETCH(QColor, background);
    QFETCH(QColor, text);

    Fixture f;
    f.label->setTransparent(transparent);
    // The rim colour and width are set in every row, so the flag alone decides whether cyan pixels
    // appear.
    f.label->setTextOutline({rim, outline, 2});
    if (over)
        f.enter();
    // Disabling comes after the enter, so the "over, disabled" row starts from a label that
    // already has its enter look and must give it up.
    f.label->setEnabled(enabled);

    const QImage image = f.picture();
    // Samples one pixel in from two opposite corners, (1, 1) and (138, 32) in a picture of 140 by
    // 34, to stay clear of the caption.
    QCOMPARE(image.pixelColor(1, 1).rgb(), background.rgb());
    QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2).rgb(), background.rgb());
    QVERIFY2(pixelsOf(image, text) > 20, "the caption is not in the expected colour");
    // The colour of the other state must be missing altogether, which catches a caption drawn
    // twice or in a mix of both states.
    const QColor otherText = text == textEnter ? textLeave : textEnter;
    QCOMPARE(pixelsOf(image, otherText), 0);
    QCOMPARE(pixelsOf(image, rim) > 0, outline);
}

void TestWebLabel::mouseRelease_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("opens");

    // The middle of the 140 by 34 label.
    const QPoint inside(70, 17);
    QTest::newRow("left, inside") << Qt::LeftButton << inside << inside << 1;
    // Press and release on the first and the last point inside the label: they need not be at the
    // same place, as long as the release is inside.
    QTest::newRow("left, pressed near a corner")
        << Qt::LeftButton << QPoint(0, 0) << QPoint(139, 33) << 1;
    // Columns run from 0 to 139, so 140 is the first one outside.
    QTest::newRow("left, released beyond the right edge")
        << Qt::LeftButton << inside << QPoint(140, 17) << 0;
    QTest::newRow("left, released above") << Qt::LeftButton << inside << QPoint(70, -1) << 0;
    QTest::newRow("left, released far away") << Qt::LeftButton << inside << QPoint(400, 300) << 0;
    QTest::newRow("right, inside") << Qt::RightButton << inside << inside << 0;
    QTest::newRow("middle, inside") << Qt::MiddleButton << inside << inside << 0;
}

void TestWebLabel::mouseRelease()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, opens);

    Fixture f;
    f.enter();
    // Both events go straight to the label, even with a release point outside it, just as Qt keeps
    // sending the mouse to the widget that was pressed.
    QTest::mousePress(f.label, button, {}, press);
    QVERIFY2(opener->urls.isEmpty(), "a press must not open anything");
    QTest::mouseRelease(f.label, button, {}, release);

    QCOMPARE(opener->urls.size(), opens);
    // first() needs a non-empty list, so the address is compared only in rows that expect an
    // opening.
    if (opens > 0)
        QCOMPARE(opener->urls.first(), QUrl(address));
}

void TestWebLabel::keysDoNothing_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("Select") << Qt::Key_Select;
}

void TestWebLabel::keysDoNothing()
{
    QFETCH(Qt::Key, key);
    Fixture f;
    f.enter();
    // The key is delivered to the label itself whatever has the focus, so the test does not pass
    // merely because the key went elsewhere.
    QTest::keyClick(f.label, key);
    QVERIFY(opener->urls.isEmpty());
    QVERIFY(f.label->isMouseOver());
}

// Supplies main() with a QApplication. The .moc file has to be included after it because the
// Q_OBJECT class is defined in a .cpp file, not in a header.
QTEST_MAIN(TestWebLabel)
#include "tst_web_label.moc"
