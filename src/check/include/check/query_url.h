// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The search query address of one entry: both checks ask the search service
// whether its index holds a document at the entry's address, with or without
// a leading "www.".
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace pelmik
{

// The search front end that answers plain HTTP queries on "/yandsearch". Not
// shown in the window.
inline constexpr char SearchHost[] = "yandex.ru";

// How the query reaches the search host: plain HTTP on port 80, or HTTPS on
// port 443 for a service that answers plain HTTP only with a redirect.
enum class QueryScheme { Http, Https };

// No side effects; cannot fail. Built in one pass into a buffer of its exact
// size, the entry read in place.
QByteArray MakeQueryUrl(QByteArrayView entry, QueryScheme scheme = QueryScheme::Http);

// Whether MakeQueryUrl writes this byte of an entry as an escape ("%XY").
bool queryEscapes(unsigned char c);

} // namespace pelmik
