// The search query address of one entry: both checks ask the search service
// whether its index holds a document at the entry's address, with or without
// a leading "www.".
#pragma once

#include <QByteArray>

// The search front end that answers plain HTTP queries on "/yandsearch". Not
// shown in the window.
inline constexpr char SearchHost[] = "yandex.ru";

// No side effects; cannot fail.
QByteArray MakeQueryUrl(const QByteArray &entry);
