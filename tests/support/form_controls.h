// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's controls as the tests reach them: by the names the form
// gives them, since the window keeps its widgets to itself. A name that is
// not found, or not of the expected kind, ends the test at once.
#pragma once

#include "app/browser_widget.h"
#include "app/labeled_edit.h"
#include "app/notices.h"
#include "app/rich_edit.h"
#include "app/web_label.h"
#include "runtime/interval_timer.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <type_traits>

namespace pelmik
{

// Matches on both object name and type: asking for a QLabel under the name of a QPushButton finds
// nothing, while a subclass of T is accepted. The window may be const, yet the control comes back
// non-const, so a test can still click or type into it.
template <typename T> T *formControl(const QObject &form, const char *name)
{
    // The search goes down through all levels of children, so a control nested in a panel is found
    // by its name alone.
    T *found = form.findChild<T *>(QLatin1String(name));
    // qFatal ends the whole test program, so the cases after this one do not run either; a null
    // returned here would crash later, far from the wrong name.
    if (!found)
        qFatal("The window has no control %s of the expected kind", name);
    return found;
}

// Borrowed pointers, all looked up once at construction: build it after the window has made its
// controls and drop it before the window goes. One missing control stops even a test that never
// uses it.
struct Form1Controls {
    explicit Form1Controls(const QWidget &w)
        : Button1(formControl<QPushButton>(w, "Button1")),
          Button2(formControl<QPushButton>(w, "Button2")),
          Button3(formControl<QPushButton>(w, "Button3")),
          Button4(formControl<QPushButton>(w, "Button4")),
          Button5(formControl<QPushButton>(w, "Button5")),
          Button6(formControl<QPushButton>(w, "Button6")),
          Button7(formControl<QPushButton>(w, "Button7")),
          Button8(formControl<QPushButton>(w, "Button8")),
          Button9(formControl<QPushButton>(w, "Button9")),
          Button10(formControl<QPushButton>(w, "Button10")),
          BitBtn1(formControl<QPushButton>(w, "BitBtn1")),
          RichEdit1(formControl<TRichEdit>(w, "RichEdit1")),
          LabeledEdit1(formControl<TLabeledEdit>(w, "LabeledEdit1")),
          LabeledEdit2(formControl<TLabeledEdit>(w, "LabeledEdit2")),
          LabeledEdit3(formControl<TLabeledEdit>(w, "LabeledEdit3")),
          LabeledEdit4(formControl<TLabeledEdit>(w, "LabeledEdit4")),
          LabeledEdit5(formControl<TLabeledEdit>(w, "LabeledEdit5")),
          LabeledEdit6(formControl<TLabeledEdit>(w, "LabeledEdit6")),
          CheckListBox1(formControl<QListView>(w, "CheckListBox1")),
          WebBrowser1(formControl<BrowserWidget>(w, "WebBrowser1")),
          ProgressBar1(formControl<QProgressBar>(w, "ProgressBar1")),
          CheckBox1(formControl<QCheckBox>(w, "CheckBox1")),
          CheckBox2(formControl<QCheckBox>(w, "CheckBox2")),
          CheckBox3(formControl<QCheckBox>(w, "CheckBox3")),
          CheckBox4(formControl<QCheckBox>(w, "CheckBox4")),
          Bevel1(formControl<QFrame>(w, "Bevel1")), Bevel2(formControl<QFrame>(w, "Bevel2")),
          Label1(formControl<QLabel>(w, "Label1")), Label2(formControl<QLabel>(w, "Label2")),
          Label3(formControl<QLabel>(w, "Label3")), Label4(formControl<QLabel>(w, "Label4")),
          Label5(formControl<QLabel>(w, "Label5")), Label6(formControl<QLabel>(w, "Label6")),
          Label7(formControl<QLabel>(w, "Label7")),
          notices{formControl<TVrWebLabel>(w, "VrWebLabel1"),
                  formControl<QTextEdit>(w, "RichEdit2"),
                  formControl<QLabel>(w, "Label11"),
                  formControl<QFrame>(w, "Panel1"),
                  formControl<QLabel>(w, "Image1"),
                  formControl<TVrWebLabel>(w, "VrWebLabel2"),
                  formControl<QLabel>(w, "Label8"),
                  formControl<QLabel>(w, "Label9"),
                  formControl<QLabel>(w, "Label10")},
          Timer1(formControl<IntervalTimer>(w, "Timer1"))
    {
    }

    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8,
        *Button9, *Button10, *BitBtn1;
    TRichEdit *RichEdit1;
    TLabeledEdit *LabeledEdit1, *LabeledEdit2, *LabeledEdit3, *LabeledEdit4, *LabeledEdit5,
        *LabeledEdit6;
    QListView *CheckListBox1;
    // Held by its base type, so FakeBrowser fits here too, provided it carries this object name.
    BrowserWidget *WebBrowser1;
    QProgressBar *ProgressBar1;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;
    QFrame *Bevel1, *Bevel2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    // Filled by position: several of the nine are QLabel and two are TVrWebLabel, so swapping two
    // of the same type would compile and mix up the notices.
    Notices notices;
    // A QObject but no widget, which is why formControl() takes a QObject and not a QWidget.
    IntervalTimer *Timer1;
};

// The controls of a window given as a reference or as a pointer.
template <typename Form> Form1Controls controlsOf(const Form &form)
{
    // The branch must be chosen at compile time, as the other one would not compile for the same
    // Form. A QWidget subclass is used directly; a raw or smart pointer is dereferenced and so
    // must not be null.
    if constexpr (std::is_base_of_v<QWidget, Form>)
        return Form1Controls(form);
    else
        return Form1Controls(*form);
}

} // namespace pelmik
