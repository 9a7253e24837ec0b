// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/notices.h"

#include "app/advert_logo.h"
#include "app/notice_texts.h"
#include "app/pixel_font.h"
#include "app/web_label.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <QTextEdit>

namespace pelmik
{

namespace
{

// The classic Windows colours the notices were designed with. The caption
// colours are the standard scheme's title-bar colours: Qt has no palette role
// for them, and taking them from the desktop theme would change the label's
// look from one machine to the next.
const QColor activeCaption(0x0A, 0x24, 0x6A);
const QColor inactiveCaption(0x80, 0x80, 0x80);
const QColor maroon(0x80, 0x00, 0x00);
const QColor navy(0x00, 0x00, 0x80);
const QColor skyBlue(0xA6, 0xCA, 0xF0);
const QColor cream(0xFF, 0xFB, 0xF0);

template <typename W> W *place(W *widget, const char *name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel *textLabel(QWidget *parent, const char *name, int x, int y, int w, int h,
                  const QString &text, const QFont &font)
{
    auto *label = place(new QLabel(text, parent), name, x, y, w, h);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    label->setIndent(0);
    return label;
}

TVrWebLabel *siteLink(QWidget *form)
{
    auto *label = place(new TVrWebLabel(form), "VrWebLabel1", 696, 408, 337, 25);
    label->setCaption(QStringLiteral("Сайт программы (Последние версии)"));
    label->setURL(NoticeTexts::siteUrl());
    const QFont font = pixelFont(QStringLiteral("Arial"), 16, true, true);
    label->setFontEnter({font, activeCaption});
    label->setFontLeave({font, inactiveCaption});
    // The form's own face colour, so the label sits on the window like a caption.
    const QColor face = form->palette().color(QPalette::Button);
    label->setColorEnter(face);
    label->setColorLeave(face);
    label->setTransparent(false);
    return label;
}

QTextEdit *donationBox(QWidget *form)
{
    auto *edit = place(new QTextEdit(form), "RichEdit2", 720, 440, 305, 185);
    // Flat: the same one-pixel line as the window's list.
    edit->setFrameStyle(QFrame::Box | QFrame::Plain);
    edit->setLineWidth(1);
    edit->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 16));
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setTabChangesFocus(true);
    QStringList lines{
        QStringLiteral("Привет!"),
        QStringLiteral("Я коплю деньги на квартиру."),
        QStringLiteral("Если понравилась программа,"),
        QStringLiteral("то с радостью приму помощь."),
    };
    lines += NoticeTexts::paymentLines();
    edit->setPlainText(lines.join(QLatin1Char('\n')));
    return edit;
}

} // namespace

Notices createNotices(QWidget *form)
{
    Notices n{};
    n.VrWebLabel1 = siteLink(form);
    n.RichEdit2 = donationBox(form);

    n.Label11 = textLabel(form, "Label11", 360, 662, 54, 13, QStringLiteral("Реклама:"),
                          pixelFont(QStringLiteral("Verdana"), 11));
    n.Label11->setAutoFillBackground(false);

    n.Panel1 = place(new QFrame(form), "Panel1", 361, 676, 345, 57);
    n.Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    n.Panel1->setLineWidth(1);
    n.Panel1->setFocusPolicy(Qt::NoFocus);
    // The form fills itself with its Button colour, and a child takes the
    // parent's background role unless given one: the panel's own role is set
    // so that the colour given here is the one it fills with.
    n.Panel1->setBackgroundRole(QPalette::Window);
    QPalette panelPalette = n.Panel1->palette();
    panelPalette.setColor(QPalette::Window, skyBlue);
    n.Panel1->setPalette(panelPalette);
    n.Panel1->setAutoFillBackground(true);

    // The logo is shown at its own size from its top-left corner and cut at
    // the label's edges: never scaled, never centred.
    n.Image1 = place(new QLabel(n.Panel1), "Image1", 3, 4, 33, 33);
    n.Image1->setPixmap(QPixmap::fromImage(advertLogo()));
    n.Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    n.Image1->setScaledContents(false);
    n.Image1->setMargin(0);
    n.Image1->setIndent(0);

    n.VrWebLabel2 = place(new TVrWebLabel(n.Panel1), "VrWebLabel2", 46, 2, 281, 17);
    n.VrWebLabel2->setCaption(QStringLiteral("Профессиональный хостинг для Вашего сайта!"));
    n.VrWebLabel2->setURL(NoticeTexts::offerUrl());
    const QFont headline = pixelFont(QStringLiteral("Verdana"), 11);
    n.VrWebLabel2->setFontEnter({headline, maroon});
    n.VrWebLabel2->setFontLeave({headline, navy});
    n.VrWebLabel2->setColorEnter(cream);
    n.VrWebLabel2->setColorLeave(cream);
    n.VrWebLabel2->setTransparent(true);

    const QFont small = pixelFont(QStringLiteral("Verdana"), 9);
    n.Label8 =
        textLabel(n.Panel1, "Label8", 48, 16, 281, 12,
                  QStringLiteral("Высококачественное оборудование и недорогие цены,"), small);
    n.Label9 = textLabel(n.Panel1, "Label9", 48, 27, 257, 12,
                         QStringLiteral("качество проверенное временем, самые дешевые"), small);
    n.Label10 = textLabel(n.Panel1, "Label10", 48, 38, 280, 12,
                          QStringLiteral("домены и наличие супер-бонусов! Это всё ") +
                              NoticeTexts::brandName() + QLatin1Char('!'),
                          small);
    return n;
}

} // namespace pelmik
