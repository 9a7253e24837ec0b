// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether an address the search service gives as a result is the entry's:
// the same host, whatever its case, with a leading "www." on either side
// ignored and international names compared in their ACE form; and, when the
// entry names more than its host, the same path and query, compared in one
// percent-encoded form, a trailing "/" ignored. Schemes, ports and fragments
// do not count.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QUrl;

namespace pelmik
{

class EntryAddress
{
public:
    // The entry as the list shows it: UTF-8 when its bytes are, else
    // Windows-1251. An "http://" or "https://" before it is no part of it.
    explicit EntryAddress(QByteArrayView entry);

    // link: an absolute address.
    bool matches(const QUrl &link) const;

    // The parts compared, for a test to show what an entry was read as.
    const QByteArray &host() const { return m_host; }
    const QByteArray &pathAndQuery() const { return m_pathAndQuery; }

private:
    QByteArray m_host;
    // Empty when the entry is its host alone: any result on the host is it.
    QByteArray m_pathAndQuery;
};

} // namespace pelmik
