// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/opened_urls.h"

#include <QDesktopServices>

namespace pelmik
{

// Routes http and https addresses given to QDesktopServices::openUrl() into the open() slot; the
// destructor unregisters both schemes, so no handler outlives its receiver.
OpenedUrls::OpenedUrls()
{
    for (const char *scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

OpenedUrls::~OpenedUrls()
{
    for (const char *scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

} // namespace pelmik
