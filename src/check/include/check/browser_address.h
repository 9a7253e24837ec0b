// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the browser view is given for a query address. The query address is
// 8-bit and already percent-encoded; the view takes a QUrl.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUrl>

namespace pelmik
{

// The longest address the view's engine navigates to, in characters of its
// encoded form.
inline constexpr qsizetype MaxBrowserAddress = 2 * 1024 * 1024;

// The address widened by the one display rule (UTF-8 when valid, else
// Windows-1251), with each "%" that does not start an escape written as
// "%25" and every valid escape kept (QUrl itself holds an escaped unreserved
// character, %41, as the character, A, which means the same). Characters an
// address cannot hold as they are (non-ASCII letters, blanks, '"', '|', ...)
// are escaped as UTF-8, as the view would send them. Built from that encoded
// form in strict mode: the tolerant mode escapes every "%" of an address as
// soon as one of them starts no escape.
QUrl browserUrl(QByteArrayView address);

// The length of browserUrl(address).toEncoded(), counted from the bytes
// without building anything, so that an over-long address costs no more than
// one look at its bytes.
qsizetype browserAddressLength(QByteArrayView address);
// The same for the query address of an entry, MakeQueryUrl(entry), from the
// entry alone: the address holds it twice and need not be built either.
qsizetype queryAddressLength(QByteArrayView entry);

// Why the view would refuse an address of that many characters; empty when
// it would take it.
QString lengthRefusal(qsizetype length);
// Why the view would refuse the query address of an entry for its length;
// empty when it would take it. When the entry's bytes alone make it too long
// (each is at least one character, and the address holds the entry twice),
// nothing more is counted and the refusal says how long it is at least.
QString queryLengthRefusal(QByteArrayView entry);

// Why the view would refuse to navigate to target, not being a valid
// absolute address, with no trailing blanks or full stops; empty when it
// would take it. Its length is lengthRefusal()'s to judge.
QString browserRefusal(const QUrl &target);

} // namespace pelmik
