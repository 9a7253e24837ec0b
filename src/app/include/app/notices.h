// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The three notices of the main window that take no part in the checks: the
// link to the program's site, the donation box and the advertisement panel.
// They are created once with the window and never touched again.
#pragma once

class QFrame;
class QLabel;
class QTextEdit;
class QWidget;

namespace pelmik
{

class TVrWebLabel;

struct Notices {
    TVrWebLabel *VrWebLabel1;
    QTextEdit *RichEdit2;
    QLabel *Label11;
    QFrame *Panel1;
    QLabel *Image1;           // inside Panel1
    TVrWebLabel *VrWebLabel2; // inside Panel1
    QLabel *Label8;           // inside Panel1
    QLabel *Label9;           // inside Panel1
    QLabel *Label10;          // inside Panel1
};

// Creates the notices as children of the form, at their places. RichEdit2 takes
// the focus (Tab moves on rather than typing a tab); Panel1 and the labels do not.
Notices createNotices(QWidget *form);

} // namespace pelmik
