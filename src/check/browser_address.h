// What the browser view is given for a query address. The query address is
// 8-bit and already percent-encoded; the view takes a QUrl.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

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
QUrl browserUrl(const QByteArray &address);

// Why the view would refuse to navigate to target, with no trailing blanks
// or full stops; empty when it would take it.
QString browserRefusal(const QUrl &target);
