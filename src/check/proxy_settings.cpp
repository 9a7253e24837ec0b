// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/proxy_settings.h"

#include "runtime/ansi_text.h"
#include "runtime/int_field.h"

namespace pelmik
{

void applyProxySettings(const ProxyFields &fields, ProxyParams &params)
{
    if (!fields.useProxy)
        return;
    params.ProxyServer = fields.address.toUtf8();
    if (!fields.port.isEmpty()) {
        // Refused here, so that a port no connection can use stops Start
        // instead of failing every tick of the run.
        params.ProxyPort = checkedProxyPort(StrToInt(fields.port));
    }
    if (fields.authentication) {
        params.BasicAuthentication = true;
        // The credentials go out as the program's 8-bit text, so a proxy
        // that checks Cyrillic logins sees the bytes it knows.
        params.ProxyUsername = ansiText(fields.login);
        params.ProxyPassword = ansiText(fields.password);
    }
}

} // namespace pelmik
