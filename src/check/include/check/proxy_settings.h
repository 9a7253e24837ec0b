// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Apply proxy settings": the window's proxy fields as they stand when a run
// starts, copied into the run's ProxyParams.
#pragma once

#include "http/proxy_params.h"

#include <QString>

namespace pelmik
{

struct ProxyFields {
    bool useProxy = false;       // "Юзать прокси"
    QString address;             // LabeledEdit2
    QString port;                // LabeledEdit3
    bool authentication = false; // "Аунтефикация"
    QString login;               // LabeledEdit4
    QString password;            // LabeledEdit5
};

// A cleared box changes nothing, so a proxy or credentials applied once stay
// in force. A port text that is not an integer throws EConvertError, and one
// outside 0-65535 checkedProxyPort()'s "Invalid proxy port: N", both after
// ProxyServer has already been changed and leaving the port as it was.
void applyProxySettings(const ProxyFields &fields, ProxyParams &params);

} // namespace pelmik
