#include "replace_all.h"

#include <cstring>

QByteArray ReplaceAll(const QByteArray &text, const QByteArray &pattern,
                      const QByteArray &replacement)
{
    if (pattern.isEmpty() || text.isEmpty())
        return text;
    qsizetype from = 0;
    qsizetype at = text.indexOf(pattern, from);
    if (at < 0)
        return text;

    QByteArray out;
    out.reserve(text.size());
    do {
        out.append(text.constData() + from, at - from);
        out.append(replacement);
        from = at + pattern.size();
        at = text.indexOf(pattern, from);
    } while (at >= 0);
    out.append(text.constData() + from, text.size() - from);
    return out;
}

qsizetype RemoveAllInPlace(char *data, qsizetype size, QByteArrayView pattern)
{
    if (pattern.isEmpty() || size == 0)
        return size;
    qsizetype in = 0;
    qsizetype out = 0;
    for (;;) {
        const qsizetype at = QByteArrayView(data + in, size - in).indexOf(pattern);
        if (at < 0)
            break;
        if (out != in)
            std::memmove(data + out, data + in, at);
        out += at;
        in += at + pattern.size();
    }
    if (out != in)
        std::memmove(data + out, data + in, size - in);
    return out + (size - in);
}
