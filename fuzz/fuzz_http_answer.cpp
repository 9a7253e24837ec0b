// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Feeds arbitrary bytes as a server's answer to the answer reader, in pieces
// of a size the input picks, as the client would read it: head, cookies,
// judgement, body; then the body to the verdict on an answer page, as the
// automatic run would. Any exception derived from Exception is a sound outcome;
// a crash, a sanitizer report, a hang or an unexpected exception type is not.
#include "check/search_verdict.h"
#include "http/cookie_jar.h"
#include "http/http_answer_reader.h"
#include "http/http_errors.h"

#include <cstdint>
#include <cstdlib>

using namespace pelmik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype chunk = 1 + data[0] % 64;
    MemoryByteSource source(
        QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)), chunk);
    HttpAnswerReader reader(source);
    try {
        const AnswerHead head = reader.readHead();
        CookieJar jar;
        for (const QByteArray &value : head.values("set-cookie"))
            jar.store(value, "www.example.fake", "/dir/page");
        for (const QByteArray &value : head.values("set-cookie2"))
            jar.store2(value, "www.example.fake", "/dir/page");
        jar.cookieHeader("www.example.fake", "/dir/page");
        judgeAnswer(head);
        const QByteArray body = reader.readBody(head);
        // Content-Length framing must never hand out more or fewer bytes
        // than it announced.
        const QList<QByteArray> lengths = head.values("content-length");
        bool digitsOnly = lengths.size() == 1;
        if (digitsOnly)
            for (char c : lengths[0].trimmed())
                digitsOnly = digitsOnly && c >= '0' && c <= '9';
        if (head.values("transfer-encoding").isEmpty() && digitsOnly && head.status != 204 &&
            body.size() != lengths[0].trimmed().toLongLong())
            std::abort();
        judgePage(body, "https://yandex.ru/search/?text=x", "www.example.fake/dir");
    } catch (const Exception &) {
    }
    return 0;
}
