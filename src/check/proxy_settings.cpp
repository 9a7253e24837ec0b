#include "check/proxy_settings.h"

#include "runtime/int_field.h"

void applyProxySettings(const ProxyFields &fields, ProxyParams &params)
{
    if (!fields.useProxy)
        return;
    params.ProxyServer = fields.address.toUtf8();
    if (!fields.port.isEmpty())
        params.ProxyPort = StrToInt(fields.port);
    if (fields.authentication) {
        params.BasicAuthentication = true;
        params.ProxyUsername = fields.login.toUtf8();
        params.ProxyPassword = fields.password.toUtf8();
    }
}
