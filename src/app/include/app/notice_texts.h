// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the notices point at and say about the outside world, kept together so
// that changing an address, an account or the advertiser touches one file.
#pragma once

#include <QString>
#include <QStringList>

namespace pelmik
{

namespace NoticeTexts
{

// Opened by the label "Сайт программы (Последние версии)".
QString siteUrl();
// Opened by the advertisement's headline.
QString offerUrl();
// The four "<service>: <account>" lines that close the donation text.
QStringList paymentLines();
// The advertiser's name, as the last line of the advertisement shows it.
QString brandName();

} // namespace NoticeTexts

} // namespace pelmik
