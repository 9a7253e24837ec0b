// The two file formats of the link list: the link file it loads and the
// export files it writes. Bytes are taken and written unchanged.
#pragma once

#include <QString>

class LinkList;

// Opens path for reading, then replaces the list with the file's cleaned
// lines: each line of 4 bytes or more, with every "www." and then every
// "http://" removed. A file that cannot be opened throws EInOutError and
// leaves the list and its marks untouched; a read failure after that throws
// EInOutError and keeps the entries read so far. The file is closed on every
// path.
void loadLinkFile(const QString &path, LinkList &list);

// Creates or truncates path and writes "http://" + text + CR LF for every
// entry whose mark equals bad, in list order. Throws EInOutError when the file
// cannot be created, written or closed; the lines before the failure may be on
// disk.
void exportLinks(const QString &path, const LinkList &list, bool bad);
