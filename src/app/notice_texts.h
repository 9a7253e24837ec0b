// What the notices point at and say about the outside world, kept together so
// that changing an address, an account or the advertiser touches one file.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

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
// The advertiser's 36 x 40 true-colour logo; the panel shows its top-left 33 x 33.
QImage logo();

} // namespace NoticeTexts
