// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Answer pages in the structure the search service serves today, for the
// loopback stand-ins of the tests: a results page whose organic results link
// where the test says, the service's "nothing found", and a page of no layout
// the service has (an error page served as a success).
#pragma once

#include <QByteArray>
#include <QList>

namespace pelmik::pages
{

// A results page with one organic result for each address, in order, and an
// advert for the first of them through the service's counter.
QByteArray results(const QList<QByteArray> &addresses);
// A results page with an organic result at "https://<entry>/" among others.
QByteArray found(const QByteArray &entry);
// The service's "Ничего не нашли", with a related-searches block.
QByteArray nothingFound();
// A page titled "400" that holds neither results nor "nothing found".
QByteArray unrecognised();

// The entry a query address asks about: what stands between its first
// url="…" quotes, percent-decoded; empty when it asks about none.
QByteArray entryOfQuery(const QByteArray &address);

// An HTTP/1.1 answer of the status line with the body and its length.
QByteArray answer(const QByteArray &statusLine, const QByteArray &body);

} // namespace pelmik::pages
