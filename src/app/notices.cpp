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

void setUpSiteLink(TVrWebLabel *label)
{
    label->setURL(NoticeTexts::siteUrl());
    const QFont font = pixelFont(QStringLiteral("Arial"), 16, true, true);
    label->setFontEnter({font, activeCaption});
    label->setFontLeave({font, inactiveCaption});
    // The form's own face colour, so the label sits on the window like a caption.
    const QColor face = label->parentWidget()->palette().color(QPalette::Button);
    label->setColorEnter(face);
    label->setColorLeave(face);
    label->setTransparent(false);
}

QString donationText()
{
    QStringList lines{
        QStringLiteral("Привет!"),
        QStringLiteral("Я коплю деньги на квартиру."),
        QStringLiteral("Если понравилась программа,"),
        QStringLiteral("то с радостью приму помощь."),
    };
    lines += NoticeTexts::paymentLines();
    return lines.join(QLatin1Char('\n'));
}

void setUpPanel(const Notices &n)
{
    // The form fills itself with its Button colour, and a child takes the
    // parent's background role unless given one: the panel's own role is set
    // so that the colour given here is the one it fills with.
    n.Panel1->setBackgroundRole(QPalette::Window);
    QPalette panelPalette = n.Panel1->palette();
    panelPalette.setColor(QPalette::Window, skyBlue);
    n.Panel1->setPalette(panelPalette);

    // The form shows the logo at its own size from its top-left corner, cut
    // at the label's edges: never scaled, never centred.
    n.Image1->setPixmap(QPixmap::fromImage(advertLogo()));

    n.VrWebLabel2->setURL(NoticeTexts::offerUrl());
    const QFont headline = pixelFont(QStringLiteral("Verdana"), 11);
    n.VrWebLabel2->setFontEnter({headline, maroon});
    n.VrWebLabel2->setFontLeave({headline, navy});
    n.VrWebLabel2->setColorEnter(cream);
    n.VrWebLabel2->setColorLeave(cream);
    n.VrWebLabel2->setTransparent(true);

    n.Label10->setText(QStringLiteral("домены и наличие супер-бонусов! Это всё ") +
                       NoticeTexts::brandName() + QLatin1Char('!'));
}

} // namespace

void setUpNotices(const Notices &notices)
{
    setUpSiteLink(notices.VrWebLabel1);
    notices.RichEdit2->setPlainText(donationText());
    setUpPanel(notices);
}

} // namespace pelmik
