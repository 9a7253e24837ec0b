// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The three notices of the main window that take no part in the checks: the
// link to the program's site, the donation box and the advertisement panel.
// The window's form holds them, with their places, fonts and captions; what
// a form cannot hold (their colours, the link addresses, the logo and the
// texts made of facts kept elsewhere) is given here, once, after the form is
// set up, and they are never touched again.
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

// Gives the form's notices what the form cannot hold. VrWebLabel1 takes the
// face colour of the form it stands on, which must be its parent.
void setUpNotices(const Notices &notices);

} // namespace pelmik
