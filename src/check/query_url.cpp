#include "check/query_url.h"

#include "linklist/replace_all.h"

namespace
{

// Beyond "&", only the bytes that would otherwise cut the query ("#" ends the
// address), change it (the service reads "+" as a blank) or break the request
// line (a raw blank or control byte) are encoded. Everything else, "%", "?",
// "/" and bytes of 0x80 and above included, goes out as the entry has it.
bool mustEncode(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == ' ' || c == '#' || c == '+';
}

QByteArray encodeEntry(const QByteArray &entry)
{
    const QByteArray e = ReplaceAll(entry, "&", "%26");
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(e.size());
    for (const char ch : e) {
        const auto c = static_cast<unsigned char>(ch);
        if (mustEncode(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

QByteArray MakeQueryUrl(const QByteArray &entry)
{
    const QByteArray e = encodeEntry(entry);
    QByteArray url;
    url.reserve(96 + 2 * e.size());
    url += "http://";
    url += SearchHost;
    url += "/yandsearch?rpt=rad&text=url%3D%22";
    url += e;
    url += "%22%7Curl%3D%22www.";
    url += e;
    url += "%22";
    return url;
}
