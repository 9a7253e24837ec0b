#include "check/browser_address.h"

#include "runtime/display_text.h"
#include "runtime/hex_digit.h"

namespace
{

bool mustEscape(unsigned char c)
{
    return c <= 0x20 || c >= 0x7F || QByteArrayView("\"<>\\^`{|}").contains(char(c));
}

bool startsEscape(QByteArrayView text, qsizetype at)
{
    return at + 2 < text.size() && hexDigitValue(text.at(at + 1)) >= 0 &&
           hexDigitValue(text.at(at + 2)) >= 0;
}

// Written out by hand: Qt's percent-encoders escape every "%", which would
// turn the address's own escapes (%3D, %22, %7C) into other characters.
QByteArray encodedForm(const QByteArray &utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 2);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.at(i));
        if ((c == '%' && !startsEscape(utf8, i)) || mustEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += char(c);
        }
    }
    return out;
}

QString withoutTrailingStops(QString why)
{
    while (!why.isEmpty() && (why.back() == QLatin1Char(' ') || why.back() == QLatin1Char('.')))
        why.chop(1);
    return why;
}

} // namespace

QUrl browserUrl(const QByteArray &address)
{
    return QUrl::fromEncoded(encodedForm(displayText(address).toUtf8()), QUrl::StrictMode);
}

QString browserRefusal(const QUrl &target)
{
    if (!target.isValid() || target.isRelative()) {
        const QString why = withoutTrailingStops(target.errorString());
        return why.isEmpty() ? QStringLiteral("Invalid address") : why;
    }
    const qsizetype length = target.toEncoded().size();
    if (length > MaxBrowserAddress)
        return QStringLiteral(
                   "The address is %1 characters long; the browser view takes at most %2")
            .arg(length)
            .arg(MaxBrowserAddress);
    return QString();
}
