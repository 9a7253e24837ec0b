// What the automatic run needs of the HTTP client: the page at an address, or
// an Exception whose message says why not.
#pragma once

#include <QByteArray>

class PageFetcher
{
public:
    virtual ~PageFetcher() = default;
    virtual QByteArray fetch(const QByteArray &url) = 0;
};
