// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window and its eleven handlers. The controls, their places,
// captions and names are in the form unit1.ui; they stay private, and tests
// reach them by those names. The handlers stay thin: each calls into a class
// of linklist/ or check/ and shows a failure in the error box. (The
// controls' names are listed in the README.)
#pragma once

#include "app/browser_widget.h"
#include "http/http_client.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui
{
class TForm1;
}

namespace pelmik
{

class AutoRun;
class BrowserPageFetcher;
class IntervalTimer;
class LinkList;
class ListFiles;
class ManualCheck;
class Prompts;
struct ProxyFields;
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

public slots:
    void BitBtn1Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    // "Выгрузить непроверенные URL": the entries the run could not check.
    void Button10Click();
    void Button2Click();
    void Button1Click();
    void Button3Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Timer1Timer();

protected:
    // Asks before marks that no export holds are lost, during a run too.
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpControls(const BrowserFactory &browserFactory);
    void putBrowserInPlace(const BrowserFactory &browserFactory);
    void nameForScreenReaders();
    void addManualCheckKeys();
    void layTabOrder();
    void wireEvents();
    void wireBrowserRun();
    // The proxy fields as they stand, handed to the run at "Старт автомата".
    ProxyFields proxyFields() const;
    // Runs one handler's work; a failure ends it and goes to the error box.
    void guarded(const std::function<void()> &work);
    bool mayReplaceList();
    void replaceList(const std::function<void()> &replace);

    // The controls the form holds; the browser view and the timer are made
    // here.
    std::unique_ptr<Ui::TForm1> ui;
    BrowserWidget *WebBrowser1;
    IntervalTimer *Timer1;
    HttpClient IdHTTP1;

    std::unique_ptr<Prompts> m_ownPrompts;
    Prompts *m_prompts;
    LinkList *m_links;
    std::unique_ptr<ListFiles> m_files;
    std::unique_ptr<ManualCheck> m_manual;
    std::unique_ptr<WindowAutoRunView> m_autoRunView;
    // A child of the window, "BrowserFetcher1", gone after the run that
    // holds it; none with a stand-in view.
    BrowserPageFetcher *m_browserFetcher = nullptr;
    std::unique_ptr<AutoRun> m_autoRun;
};

} // namespace pelmik
