// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the search service answers a client it takes for a robot: a captcha
// page instead of results. A captcha is never a verdict on an entry; the run
// stops on it and hands it to the user in the browser view.
#pragma once

#include "runtime/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

namespace pelmik
{

// A fetch ended on the service's captcha: at address, an absolute address
// that the browser view can open.
class CaptchaRequired : public Exception
{
public:
    explicit CaptchaRequired(QByteArray address);
    const QByteArray &address() const { return m_address; }

private:
    QByteArray m_address;
};

// An address whose path holds "captcha", in any case (its query does not
// count: the captcha's own "retpath" holds the address asked for).
bool isCaptchaAddress(const QUrl &address);
// A page whose HTML holds a form that posts to a path holding "checkcaptcha",
// in any case: the service's captcha form, served in place of the results.
// Reads the page in place, in one pass.
bool isCaptchaPage(QByteArrayView html);
// The service's results paths, the only pages that can be a verdict:
// "/yandsearch", "/search" and everything under "/search/", as sent (no
// query, case as it stands).
bool isResultsPath(QByteArrayView path);
// The search service's own hosts: the search host, any host below it (the
// search host is its own registrable domain), and the service's short host
// for results. A page anywhere else, or a redirect to it, is not the
// service's word on an entry.
bool isServiceHost(const QUrl &address);
// An https address of the service on one of its results paths: the only
// redirects that the HTTP client follows over HTTPS, so that a query asked
// over TLS stays on TLS and on the service.
bool isResultsAddress(const QUrl &address);

} // namespace pelmik
