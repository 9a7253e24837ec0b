// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Takes the place of the desktop's browser for http and https addresses while
// it lives, keeping every address the program asked the desktop to open.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

namespace pelmik
{

class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// The base of a test whose every function starts with no address opened: a
// fresh OpenedUrls before each function, gone after it.
class OpenedUrlsTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { opener = std::make_unique<OpenedUrls>(); }
    void cleanup() { opener.reset(); }

protected:
    std::unique_ptr<OpenedUrls> opener;
};

} // namespace pelmik
