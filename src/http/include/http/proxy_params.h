// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTTP client's proxy settings. All empty or off at program start; only
// "Apply proxy settings" changes them, and they stay in force for the rest of
// the run. The proxy is used exactly when ProxyServer is not empty.
#pragma once

#include "http/http_errors.h"

#include <QByteArray>
#include <QtGlobal>

namespace pelmik
{

struct ProxyParams {
    QByteArray ProxyServer;
    qint32 ProxyPort = 0;
    bool BasicAuthentication = false;
    QByteArray ProxyUsername;
    QByteArray ProxyPassword;
};

// The one check of a proxy port: a number outside 0-65535 throws EBadAddress
// "Invalid proxy port: N". Start applies it to the typed port, so that a port
// no connection can use stops the run at once; the client applies it to what
// it is handed, so that no other road connects to a truncated port.
inline quint16 checkedProxyPort(qint32 port)
{
    if (port < 0 || port > 65535)
        throw EBadAddress(QStringLiteral("Invalid proxy port: %1").arg(port));
    return quint16(port);
}

} // namespace pelmik
