// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTTP client's proxy settings. All empty or off at program start; only
// "Apply proxy settings" changes them, and they stay in force for the rest of
// the run. The proxy is used exactly when ProxyServer is not empty.
#pragma once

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

} // namespace pelmik
