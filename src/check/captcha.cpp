// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/captcha.h"

#include "check/query_url.h"

#include <cstring>

namespace pelmik
{

CaptchaRequired::CaptchaRequired(QByteArray address)
    : Exception(QStringLiteral("Поиск просит капчу")), m_address(std::move(address))
{
}

namespace
{

// ASCII case folding only: HTML's tag and attribute names are ASCII, and the
// bytes of a page in another encoding must not be folded into them.
constexpr char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether text is the lower-case ASCII word in any case.
bool equalsFolded(QByteArrayView text, QByteArrayView word)
{
    if (text.size() != word.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (folded(text[i]) != word[i])
            return false;
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A search for a lower-case ASCII needle in any case, in place. Qt's own
// case-insensitive searches work on text, which would mean a decoded copy of
// a page of megabytes, and a byte-at-a-time search costs as much again as the
// marker's. This one looks at 16 positions a step for the needle's first and
// last bytes, folded, and compares only where both stand: written with the
// compilers' vector extension, it becomes SSE2 on x86-64 and NEON on ARM.
// Setting bit 5 folds a letter's capital and nothing else onto it, so the
// look lets through no letter it should not; the compare decides.
class FoldedSearch
{
public:
    explicit FoldedSearch(QByteArrayView needle) : m_needle(needle) {}

    // Where the needle first stands in text at or after from; -1 when nowhere.
    qsizetype find(QByteArrayView text, qsizetype from = 0) const
    {
        using Block = uchar __attribute__((vector_size(16)));
        const qsizetype m = m_needle.size();
        const qsizetype n = text.size();
        const char *data = text.data();
        const uchar first = uchar(m_needle.front()) | 0x20;
        const uchar last = uchar(m_needle.back()) | 0x20;
        qsizetype pos = from;
        for (; pos + m - 1 + 16 <= n; pos += 16) {
            Block head, tail;
            std::memcpy(&head, data + pos, 16);
            std::memcpy(&tail, data + pos + m - 1, 16);
            const auto both = ((head | 0x20) == first) & ((tail | 0x20) == last);
            quint64 lanes[2];
            std::memcpy(lanes, &both, 16);
            if ((lanes[0] | lanes[1]) == 0)
                continue;
            for (int j = 0; j < 16; ++j)
                if (both[j] && equalsFolded(text.sliced(pos + j, m), m_needle))
                    return pos + j;
        }
        for (; pos + m <= n; ++pos)
            if (equalsFolded(text.sliced(pos, m), m_needle))
                return pos;
        return -1;
    }

private:
    QByteArrayView m_needle;
};

const FoldedSearch &checkCaptchaSearch()
{
    static const FoldedSearch search("checkcaptcha");
    return search;
}

// The tag that begins at html[from] ("<form"): returns its "action"
// attribute's value (the first one, as HTML takes it) in action, and where
// the tag ends. A tag whose quote never closes runs to the end of the page.
qsizetype readFormTag(QByteArrayView html, qsizetype from, QByteArrayView *action)
{
    const qsizetype n = html.size();
    qsizetype i = from + 5; // past "<form"
    bool found = false;
    while (i < n) {
        while (i < n && (isBlank(html[i]) || html[i] == '/'))
            ++i;
        if (i >= n || html[i] == '>')
            return i;
        const qsizetype nameStart = i;
        while (i < n && !isBlank(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=')
            ++i;
        const QByteArrayView name = html.sliced(nameStart, i - nameStart);
        while (i < n && isBlank(html[i]))
            ++i;
        if (i >= n || html[i] != '=')
            continue;
        ++i;
        while (i < n && isBlank(html[i]))
            ++i;
        qsizetype valueStart = i, valueEnd;
        if (i < n && (html[i] == '"' || html[i] == '\'')) {
            const char quote = html[i];
            valueStart = ++i;
            while (i < n && html[i] != quote)
                ++i;
            valueEnd = i;
            if (i < n)
                ++i;
        } else {
            while (i < n && !isBlank(html[i]) && html[i] != '>')
                ++i;
            valueEnd = i;
        }
        if (!found && equalsFolded(name, "action")) {
            *action = html.sliced(valueStart, valueEnd - valueStart);
            found = true;
        }
    }
    return n;
}

bool postsToCheckCaptcha(QByteArrayView action)
{
    qsizetype end = 0;
    while (end < action.size() && action[end] != '?' && action[end] != '#')
        ++end;
    return checkCaptchaSearch().find(action.first(end)) >= 0;
}

} // namespace

bool isCaptchaAddress(const QUrl &address)
{
    return address.path(QUrl::FullyDecoded).contains(QLatin1String("captcha"), Qt::CaseInsensitive);
}

// A scan of the bytes rather than an HTML parser: the page is only looked at
// for one form's action, and a page of megabytes must not cost a document
// tree. Almost no page names "checkcaptcha" at all, so one quick search
// settles most of them; the forms are read only on a page that does.
bool isCaptchaPage(QByteArrayView html)
{
    if (checkCaptchaSearch().find(html) < 0)
        return false;
    static const FoldedSearch formTag("<form");
    for (qsizetype at = formTag.find(html); at >= 0;) {
        const qsizetype after = at + 5;
        if (after < html.size() && !isBlank(html[after]) && html[after] != '/' &&
            html[after] != '>') {
            at = formTag.find(html, after); // "<formula>" and the like
            continue;
        }
        QByteArrayView action;
        const qsizetype end = readFormTag(html, at, &action);
        if (postsToCheckCaptcha(action))
            return true;
        at = formTag.find(html, end);
    }
    return false;
}

bool isResultsPath(QByteArrayView path)
{
    return path == "/yandsearch" || path == "/search" || path.startsWith("/search/");
}

bool isServiceHost(const QUrl &address)
{
    // QUrl gives the host in lower case and in its ASCII form, so a host
    // that only looks like the service's in another script is none of its.
    const QString host = address.host(QUrl::FullyEncoded);
    const QLatin1String search(SearchHost);
    if (host == search || host == QLatin1String("ya.ru"))
        return true;
    return host.size() > search.size() + 1 && host.endsWith(search) &&
           host[host.size() - search.size() - 1] == QLatin1Char('.');
}

bool isResultsAddress(const QUrl &address)
{
    return address.scheme() == QLatin1String("https") && isServiceHost(address) &&
           isResultsPath(address.path(QUrl::FullyEncoded).toLatin1());
}

} // namespace pelmik
