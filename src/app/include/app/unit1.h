// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window, its controls and its eleven handlers. The handlers stay
// thin: each calls into a class of linklist/ or check/ and shows a failure in
// the error box. (The controls' names are listed in the README.)
#pragma once

#include "app/browser_widget.h"
#include "app/notices.h"
#include "app/rich_edit.h"
#include "http/http_client.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;

namespace pelmik
{

class AutoRun;
class IntervalTimer;
class LinkList;
class ListFiles;
class ManualCheck;
class Prompts;
class TLabeledEdit;
class WindowAutoRunView;

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // Both seams default to the real ones: WindowPrompts and the WebEngine view.
    explicit TForm1(Prompts *prompts = nullptr, BrowserFactory browserFactory = {},
                    QWidget *parent = nullptr);
    ~TForm1() override;

    // Places the window at the centre of the screen, a negative coordinate
    // raised to 0.
    void centreOnScreen();

    LinkList &links() const { return *m_links; }
    Prompts &prompts() const { return *m_prompts; }
    AutoRun &autoRun() const { return *m_autoRun; }

    // The controls.
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8,
        *Button9, *BitBtn1;
    TRichEdit *RichEdit1;
    TLabeledEdit *LabeledEdit1, *LabeledEdit2, *LabeledEdit3, *LabeledEdit4, *LabeledEdit5,
        *LabeledEdit6;
    QListView *CheckListBox1;
    BrowserWidget *WebBrowser1;
    QProgressBar *ProgressBar1;
    QCheckBox *CheckBox1, *CheckBox2;
    // "HTTPS": the automatic run asks the search service over HTTPS.
    QCheckBox *CheckBox3;
    QFrame *Bevel1, *Bevel2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    Notices notices;
    IntervalTimer *Timer1;
    HttpClient IdHTTP1;

public slots:
    void BitBtn1Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button2Click();
    void Button1Click();
    void Button3Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Timer1Timer();

private:
    void createControls(const BrowserFactory &browserFactory);
    void nameForScreenReaders();
    void addManualCheckKeys();
    void setTabOrder();
    void wireEvents();
    // Runs one handler's work; a failure ends it and goes to the error box.
    void guarded(const std::function<void()> &work);

    std::unique_ptr<Prompts> m_ownPrompts;
    Prompts *m_prompts;
    LinkList *m_links;
    std::unique_ptr<ListFiles> m_files;
    std::unique_ptr<ManualCheck> m_manual;
    std::unique_ptr<WindowAutoRunView> m_autoRunView;
    std::unique_ptr<AutoRun> m_autoRun;
};

} // namespace pelmik
