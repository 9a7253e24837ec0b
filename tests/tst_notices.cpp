// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/advert_logo.h"
#include "app/notice_texts.h"
#include "app/notices.h"
#include "app/unit1.h"
#include "app/web_label.h"
#include "support/fake_browser.h"
#include "support/form_controls.h"
#include "support/notice_layout.h"
#include "support/opened_urls.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

using namespace pelmik;

namespace
{

// The window paints a loud colour of its own, unlike its palette, so a child
// that fills its background with the palette's colour is seen doing it.
const QColor formFace(0xFF, 0x00, 0xFF);

// Runs ahead of the watched widget's own paint handling, so whatever the widget and its children
// draw lands on top of this colour.
class FacePainter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            // The temporary painter ends with this statement. It must, since a widget takes only
            // one active painter at a time and its own paint handling comes next.
            QPainter(widget).fillRect(widget->rect(), formFace);
        }
        // Returning true would swallow the event, and the widget would not paint itself.
        return false;
    }
};

// The real window, with a scripted view, as its notices come from its form.
struct Form {
    // Member order matters: makeForm() hands out the address of prompts, and widget and notices
    // are taken from form. In destruction the window goes before the painter and the prompts it
    // uses.
    ScriptedPrompts prompts;
    FacePainter painter;
    std::unique_ptr<TForm1> form;
    QWidget &widget;
    Notices notices;

    Form() : form(makeForm()), widget(*form), notices(controlsOf(*form).notices)
    {
        widget.setAutoFillBackground(false);
        widget.installEventFilter(&painter);
    }

    // Called while the struct is still being constructed, so it may use only prompts, the one
    // member it needs that is already complete.
    std::unique_ptr<TForm1> makeForm()
    {
        // The window takes its face colour from the palette it is made with.
        QPalette palette = QApplication::palette();
        // Both greys differ from formFace, so a child that fills itself with either is told apart
        // from the window. The button colour is the face that linkLooks_data() expects.
        palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        palette.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
        // This sets the palette of the whole application, and it stays set after the form is gone;
        // each new Form sets the same two colours again.
        QApplication::setPalette(palette);
        return std::make_unique<TForm1>(&prompts,
                                        [](QWidget *parent) { return new FakeBrowser(parent); });
    }
};

} // namespace

class TestNotices : public OpenedUrlsTest
{
    Q_OBJECT
private slots:
    void placesAndTexts_data();
    void placesAndTexts();
    void donationText();
    void linkLooks_data();
    void linkLooks();
    void linksOpenTheirAddresses_data();
    void linksOpenTheirAddresses();
    void panelShowsSkyBlueBehindItsLink();
    void logoShowsItsTopLeftCorner();
    void advertisementLabelIsSeeThrough();
    void focus();
};

void TestNotices::placesAndTexts_data()
{
    addNoticeLayoutRows();
}

void TestNotices::placesAndTexts()
{
    Form f;
    verifyNoticeLayout(f.widget);
}

void TestNotices::donationText()
{
    Form f;
    QTextEdit *edit = f.notices.RichEdit2;
    const QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
    // Four lines of greeting and four of payment details, compared separately below.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.mid(0, 4),
             QStringList({"Привет!", "Я коплю деньги на квартиру.", "Если понравилась программа,",
                          "то с радостью приму помощь."}));
    QCOMPARE(lines.mid(4), NoticeTexts::paymentLines());
    // A label without a colon, then a colon, exactly one space and some text: "Card: 12" passes,
    // while "Card:" and "Card:  12" do not.
    const QRegularExpression paymentLine(QStringLiteral("^[^:]+: \\S.*$"));
    for (const QString &line : lines.mid(4))
        QVERIFY2(paymentLine.match(line).hasMatch(), qPrintable(line));

    // Plain text in, nothing lost: the box is a flat, editable one.
    QVERIFY(!edit->isReadOnly());
    QCOMPARE(edit->frameStyle(), QFrame::Box | QFrame::Plain);
    QCOMPARE(edit->lineWidth(), 1);
    // toPlainText() also turns a line break inside a paragraph into a newline, so eight lines
    // alone would not prove eight paragraphs.
    QCOMPARE(edit->document()->blockCount(), 8);
}

void TestNotices::linkLooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("textEnter");
    QTest::addColumn<QColor>("textLeave");
    QTest::addColumn<QColor>("backEnter");
    QTest::addColumn<QColor>("backLeave");
    QTest::addColumn<bool>("transparent");

    const QColor face(0xD4, 0xD0, 0xC8);
    QTest::newRow("site") << "VrWebLabel1" << QColor(0x0A, 0x24, 0x6A) << QColor(0x80, 0x80, 0x80)
                          << face << face << false;
    // This label has a cream background colour and is transparent as well;
    // panelShowsSkyBlueBehindItsLink() checks that the cream does not show.
    QTest::newRow("advertisement")
        << "VrWebLabel2" << QColor(0x80, 0x00, 0x00) << QColor(0x00, 0x00, 0x80)
        << QColor(0xFF, 0xFB, 0xF0) << QColor(0xFF, 0xFB, 0xF0) << true;
}

void TestNotices::linkLooks()
{
    QFETCH(QString, name);
    QFETCH(QColor, textEnter);
    QFETCH(QColor, textLeave);
    QFETCH(QColor, backEnter);
    QFETCH(QColor, backLeave);
    QFETCH(bool, transparent);

    Form f;
    auto *link = f.widget.findChild<TVrWebLabel *>(name);
    QVERIFY(link);
    QCOMPARE(link->FontEnter().color, textEnter);
    QCOMPARE(link->FontLeave().color, textLeave);
    // Entering and leaving may change the colour but not the font, so the text keeps its size
    // under the mouse.
    QCOMPARE(link->FontEnter().font, link->FontLeave().font);
    QCOMPARE(link->ColorEnter(), backEnter);
    QCOMPARE(link->ColorLeave(), backLeave);
    QCOMPARE(link->Transparent(), transparent);
    QVERIFY(!link->TextOutline().visible);
    QVERIFY(!link->isMouseOver());
}

void TestNotices::linksOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("site") << "VrWebLabel1" << NoticeTexts::siteUrl();
    QTest::newRow("advertisement") << "VrWebLabel2" << NoticeTexts::offerUrl();
}

void TestNotices::linksOpenTheirAddresses()
{
    QFETCH(QString, name);
    QFETCH(QString, address);

    Form f;
    auto *link = f.widget.findChild<TVrWebLabel *>(name);
    QVERIFY(link);
    QCOMPARE(link->URL(), address);
    QVERIFY(QUrl(address).isValid());
    // The .example domain is reserved, so the address clicked below belongs to no real site.
    QVERIFY(QUrl(address).host().endsWith(QLatin1String(".example")));
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // The whole list is compared, so a click that opened the address twice would fail too.
    QCOMPARE(opener->urls, QList<QUrl>{QUrl(address)});
}

void TestNotices::panelShowsSkyBlueBehindItsLink()
{
    Form f;
    const QColor skyBlue(0xA6, 0xCA, 0xF0);
    const QImage panel = f.notices.Panel1->grab().toImage();
    // The headline's corners show the panel, not the headline's cream.
    const QRect link = f.notices.VrWebLabel2->geometry();
    // QRect's bottomRight() is the last pixel inside, so both samples lie within the link: one
    // from (10, 10), 20 by 10 in size, is sampled at (11, 11) and (28, 18).
    QCOMPARE(panel.pixelColor(link.topLeft() + QPoint(1, 1)).rgb(), skyBlue.rgb());
    QCOMPARE(panel.pixelColor(link.bottomRight() - QPoint(1, 1)).rgb(), skyBlue.rgb());
    // The panel fills itself, off its frame and the children.
    QCOMPARE(panel.pixelColor(340, 50).rgb(), skyBlue.rgb());
}

void TestNotices::logoShowsItsTopLeftCorner()
{
    const QImage logo = advertLogo();
    QCOMPARE(logo.size(), QSize(36, 40));
    QVERIFY(!logo.hasAlphaChannel());
    QVERIFY(logo.depth() >= 24);

    Form f;
    QVERIFY(!f.notices.Image1->hasScaledContents());
    // QImage counts pictures of different formats as unequal, so both sides are brought to the
    // same one before they are compared.
    const QImage shown = f.notices.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The logo is 3 columns wider and 7 rows taller than this part. Centred, it would be cut from
    // (1, 3), half of each rounded down, which is the copy that must differ from the corner.
    const QImage corner = logo.copy(0, 0, 33, 33).convertToFormat(QImage::Format_RGB32);
    // A centred or scaled picture would show another part of the logo.
    QVERIFY(logo.copy(1, 3, 33, 33).convertToFormat(QImage::Format_RGB32) != corner);
    QCOMPARE(shown, corner);
}

void TestNotices::advertisementLabelIsSeeThrough()
{
    Form f;
    const QRect place = f.notices.Label11->geometry();
    // The window is grabbed, not the label, because only then is what lies behind the label in the
    // picture.
    const QImage image = f.widget.grab(place).toImage();
    int formPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only exact matches count, so the blended edges of glyphs fall on the covered side. A
            // label of 100 by 13 needs more than 650 matching pixels.
            if (image.pixelColor(x, y).rgb() == formFace.rgb())
                ++formPixels;
        }
    }
    // Glyphs cover some pixels; the rest is the form showing through.
    QVERIFY2(formPixels > image.width() * image.height() / 2, "Label11 paints a background");
}

void TestNotices::focus()
{
    Form f;
    // Tests one bit, so a policy that also takes focus by click passes.
    QVERIFY(f.notices.RichEdit2->focusPolicy() & Qt::TabFocus);
    // Without this, Tab would type a tab character into the editable box and keep the keyboard
    // user there.
    QVERIFY(f.notices.RichEdit2->tabChangesFocus());
    QCOMPARE(f.notices.Panel1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f.notices.VrWebLabel1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f.notices.VrWebLabel2->focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
