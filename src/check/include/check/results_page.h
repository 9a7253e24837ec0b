// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a page of the search service's answer holds that a verdict reads:
// the title links of its organic results, whether it says that it found
// nothing, and its title. Read in one pass of an HTML parser over the bytes,
// with no document tree built.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace pelmik
{

struct ResultsPage {
    // The "href" of each organic result's title link, entities decoded, in
    // UTF-8, in page order. Links in a block marked as an advert, or as the
    // service's own answer, are left out; an advert's link to the service's
    // counter is for the verdict to leave out.
    QList<QByteArray> organicLinks;
    // The service's own "nothing found": its block, or one of its texts in
    // the page's text (scripts and styles are not read).
    bool nothingFound = false;
    // The text of the page's first <title>, blanks collapsed, in UTF-8.
    QByteArray title;
};

// The page is taken as UTF-8 when its bytes are valid UTF-8, else as
// Windows-1251, whatever it declares: the two encodings the service has
// served, and a declaration that contradicts the bytes must not garble them.
ResultsPage readResultsPage(QByteArrayView html);

// The parser's own pass over the page with nothing of it kept: what reading
// a page can cost at least. For the benchmarks.
void parseOnly(QByteArrayView html);

} // namespace pelmik
