// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/query_url.h"

#include "check/percent_encoding.h"

#include <cstring>

namespace pelmik
{

namespace
{

// The address around the entry, which it holds twice.
constexpr QByteArrayView Http = "http://";
constexpr QByteArrayView Https = "https://";
constexpr QByteArrayView Query = "/yandsearch?rpt=rad&text=url%3D%22";
constexpr QByteArrayView Between = "%22%7Curl%3D%22www.";
constexpr QByteArrayView End = "%22";

char *put(char *out, QByteArrayView bytes)
{
    std::memcpy(out, bytes.data(), size_t(bytes.size()));
    return out + bytes.size();
}

bool escapesAt(QByteArrayView entry, qsizetype at)
{
    return queryEscapes(static_cast<unsigned char>(entry[at]));
}

} // namespace

// "&" would end the query parameter. Beyond it, only the bytes that would
// otherwise cut the query ("#" ends the address), change it (the service reads
// "+" as a blank) or break the request line (a raw blank or control byte) are
// encoded. Everything else, "%", "?", "/" and bytes of 0x80 and above
// included, goes out as the entry has it.
bool queryEscapes(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == ' ' || c == '#' || c == '+' || c == '&';
}

QByteArray MakeQueryUrl(QByteArrayView entry, QueryScheme scheme)
{
    const QByteArrayView prefix = scheme == QueryScheme::Https ? Https : Http;
    const QByteArrayView host(SearchHost);
    const qsizetype part = percentEncodedSize(entry, escapesAt);
    QByteArray url(prefix.size() + host.size() + Query.size() + Between.size() + End.size() +
                       2 * part,
                   Qt::Uninitialized);
    char *out = put(url.data(), prefix);
    out = put(out, host);
    out = put(out, Query);
    const char *first = out;
    out = writePercentEncoded(out, entry, escapesAt);
    out = put(out, Between);
    out = put(out, QByteArrayView(first, part));
    put(out, End);
    return url;
}

} // namespace pelmik
