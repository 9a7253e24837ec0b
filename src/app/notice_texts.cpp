// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/notice_texts.h"

// The addresses live under the reserved ".example" domain so that neither
// points at anybody's real site.

namespace pelmik
{

QString NoticeTexts::siteUrl()
{
    return QStringLiteral("http://pelmik.example/");
}

QString NoticeTexts::offerUrl()
{
    return QStringLiteral("http://hostladya.example/offer/");
}

QStringList NoticeTexts::paymentLines()
{
    return {
        QStringLiteral("ВебКошель R: R000011112222"),
        QStringLiteral("ВебКошель Z: Z000033334444"),
        QStringLiteral("ЯрДеньги: 41001000055556666"),
        QStringLiteral("КартаПлюс: 0000 7777 8888 9999"),
    };
}

QString NoticeTexts::brandName()
{
    return QStringLiteral("ХостЛадья");
}

} // namespace pelmik
