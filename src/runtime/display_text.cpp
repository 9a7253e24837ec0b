#include "display_text.h"

#include <QStringDecoder>

QString displayText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;

    QStringDecoder cp1251("windows-1251");
    if (cp1251.isValid())
        return cp1251.decode(bytes);
    // Without ICU no Windows-1251 decoder exists; Latin-1 at least keeps the
    // byte count and never fails.
    return QString::fromLatin1(bytes);
}
