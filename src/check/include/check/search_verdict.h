// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The verdict on one entry from the page the search service answered its
// query with. Nothing else decides a mark: the HTTP run and the run through
// the browser view both ask this.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pelmik
{

enum class Verdict {
    // The service asks for a captcha: no verdict on the entry.
    Captcha,
    // The page holds the old layout's marker, or an organic result whose
    // link is the entry's address.
    InIndex,
    // A results page with no organic result at the entry: the service says
    // it found nothing, or every organic result is elsewhere.
    NotInIndex,
    // Neither: an unknown layout, an error page served as a success, an
    // empty body, a page of adverts alone.
    CannotTell,
};

struct PageVerdict {
    Verdict verdict = Verdict::CannotTell;
    // The page's title, in UTF-8, for the message of a page that cannot be
    // told.
    QByteArray title;
};

// The text whose presence in the answer page means "in the index" on pages
// of the service's old layout, matched case-sensitively anywhere.
inline constexpr char Marker[] = "hghltd";
// The host of the service's advert counter, where an advert's link goes.
inline constexpr char AdvertCounterHost[] = "yabs.yandex.ru";

// page: the answer's body as it came; pageAddress: the absolute address it
// came from, which relative links are resolved against; entry: the entry's
// bytes as the list holds them.
PageVerdict judgePage(QByteArrayView page, const QByteArray &pageAddress, QByteArrayView entry);

// The error box's text for a page that cannot be told, with its title.
QString unrecognisedAnswerMessage(QByteArrayView page, const QByteArray &title);

} // namespace pelmik
