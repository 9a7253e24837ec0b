// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/results_page.h"

#include "runtime/display_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace pelmik
{

namespace
{

// The title links of organic results, and of adverts that look like them.
constexpr QByteArrayView TitleLinkClasses[] = {"OrganicTitle-Link", "organic__url"};
// The service's block for a query that found nothing.
constexpr QByteArrayView EmptyResultsClass = "EmptySearchResults";
// What the service has said, over the years, when a query found nothing;
// matched in the page's text, in UTF-8 (the parser's output). Scripts are
// not read: a page's script bundle can hold any of these as a string.
constexpr QByteArrayView NothingFoundTexts[] = {
    "Ничего не нашли",
    "ничего не нашлось",
    "ничего не найдено",
    "Искомая комбинация слов нигде не встречается",
};
// Blocks that are no result of the search: its adverts, and its own answer
// written above the results.
constexpr QByteArrayView NotResultFastNames[] = {"direct", "neuro_answer"};
constexpr QByteArrayView AdvertLabel = "Реклама";

// The most bytes handed to the parser at once (its length is an int).
constexpr qsizetype ChunkBytes = 1 << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

QByteArrayView view(const xmlChar *text)
{
    return text ? QByteArrayView(reinterpret_cast<const char *>(text)) : QByteArrayView();
}

// Whether the class attribute's value holds the class, as one of its
// blank-separated names.
bool hasClass(QByteArrayView classes, QByteArrayView name)
{
    for (qsizetype from = 0;;) {
        const qsizetype at = classes.indexOf(name, from);
        if (at < 0)
            return false;
        const qsizetype end = at + name.size();
        if ((at == 0 || isBlank(classes[at - 1])) &&
            (end == classes.size() || isBlank(classes[end])))
            return true;
        from = at + 1;
    }
}

// The advert block's classes: "serp-adv", and names built on it
// ("serp-adv-item", "serp-adv__title").
bool hasAdvertClass(QByteArrayView classes)
{
    constexpr QByteArrayView Stem = "serp-adv";
    for (qsizetype from = 0;;) {
        const qsizetype at = classes.indexOf(Stem, from);
        if (at < 0)
            return false;
        const qsizetype end = at + Stem.size();
        if ((at == 0 || isBlank(classes[at - 1])) &&
            (end == classes.size() || isBlank(classes[end]) || classes[end] == '-' ||
             classes[end] == '_'))
            return true;
        from = at + 1;
    }
}

class Reader
{
public:
    ResultsPage page;

    static void startElement(void *context, const xmlChar *name, const xmlChar **attributes)
    {
        static_cast<Reader *>(context)->start(view(name), attributes);
    }
    static void endElement(void *context, const xmlChar *)
    {
        static_cast<Reader *>(context)->end();
    }
    static void characters(void *context, const xmlChar *text, int size)
    {
        static_cast<Reader *>(context)->m_text.append(reinterpret_cast<const char *>(text), size);
    }
    static void scriptText(void *, const xmlChar *, int) {}

private:
    void start(QByteArrayView name, const xmlChar **attributes)
    {
        flushText();
        QByteArrayView classes;
        QByteArrayView href;
        bool notResult = false;
        for (const xmlChar **at = attributes; at && at[0]; at += 2) {
            const QByteArrayView attribute = view(at[0]);
            const QByteArrayView value = view(at[1]);
            if (attribute == "class") {
                classes = value;
            } else if (attribute == "href") {
                href = value;
            } else if (attribute == "data-fast-name") {
                for (QByteArrayView fastName : NotResultFastNames)
                    notResult = notResult || value == fastName;
            } else if (attribute == "aria-label") {
                notResult = notResult || value == AdvertLabel;
            }
        }
        if (!classes.isEmpty()) {
            notResult = notResult || hasAdvertClass(classes);
            if (!page.nothingFound && hasClass(classes, EmptyResultsClass))
                page.nothingFound = true;
            if (name == "a" && m_notResultDepth == 0 && !notResult && !href.isEmpty())
                for (QByteArrayView linkClass : TitleLinkClasses)
                    if (hasClass(classes, linkClass)) {
                        page.organicLinks.append(href.toByteArray());
                        break;
                    }
        }
        m_open.push_back(notResult);
        m_notResultDepth += notResult;
        if (name == "title" && !m_titleDone)
            m_inTitle = true;
    }

    void end()
    {
        flushText();
        if (m_inTitle) {
            m_inTitle = false;
            m_titleDone = true;
        }
        // The parser closes every element it opened, those it closes by
        // itself included; a stray end tag reaches no handler.
        if (m_open.empty())
            return;
        m_notResultDepth -= m_open.back();
        m_open.pop_back();
    }

    // The parser hands a run of text over in pieces (an entity breaks it),
    // so it is looked at once whole.
    void flushText()
    {
        if (m_text.isEmpty())
            return;
        if (m_inTitle)
            appendTitle();
        if (!page.nothingFound)
            for (QByteArrayView text : NothingFoundTexts)
                if (m_text.contains(text)) {
                    page.nothingFound = true;
                    break;
                }
        m_text.clear();
    }

    void appendTitle()
    {
        for (char c : std::as_const(m_text)) {
            if (!isBlank(c))
                page.title += c;
            else if (!page.title.isEmpty() && !page.title.endsWith(' '))
                page.title += ' ';
        }
    }

public:
    void finish()
    {
        flushText();
        if (page.title.endsWith(' '))
            page.title.chop(1);
    }

private:
    QByteArray m_text;
    // For each open element, whether it marks a block that is no result.
    std::vector<bool> m_open;
    int m_notResultDepth = 0;
    bool m_inTitle = false;
    bool m_titleDone = false;
};

struct ContextDeleter {
    void operator()(htmlParserCtxt *context) const { htmlFreeParserCtxt(context); }
};

void parse(QByteArrayView html, htmlSAXHandler *handler, void *userData)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    const bool utf8 = isUtf8Text(html);
    std::unique_ptr<htmlParserCtxt, ContextDeleter> context(
        htmlCreatePushParserCtxt(handler, userData, nullptr, 0, nullptr,
                                 utf8 ? XML_CHAR_ENCODING_UTF8 : XML_CHAR_ENCODING_NONE));
    if (!context)
        throw std::bad_alloc();
    // No network, no messages on the terminal, and the page's own
    // declaration of its encoding ignored: the bytes decide (see the header).
    htmlCtxtUseOptions(context.get(), HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                          HTML_PARSE_IGNORE_ENC);
    if (!utf8)
        if (xmlCharEncodingHandlerPtr cp1251 = xmlFindCharEncodingHandler("WINDOWS-1251"))
            xmlSwitchToEncoding(context.get(), cp1251);

    for (qsizetype at = 0; at < html.size(); at += ChunkBytes) {
        const qsizetype size = qMin(ChunkBytes, html.size() - at);
        htmlParseChunk(context.get(), html.data() + at, int(size), 0);
    }
    htmlParseChunk(context.get(), nullptr, 0, 1);
}

} // namespace

ResultsPage readResultsPage(QByteArrayView html)
{
    htmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = Reader::startElement;
    handler.endElement = Reader::endElement;
    handler.characters = Reader::characters;
    handler.cdataBlock = Reader::scriptText;
    Reader reader;
    parse(html, &handler, &reader);
    reader.finish();
    return std::move(reader.page);
}

void parseOnly(QByteArrayView html)
{
    htmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    parse(html, &handler, nullptr);
}

} // namespace pelmik
