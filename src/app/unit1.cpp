// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/unit1.h"
#include "ui_unit1.h"

#include "app/app_title.h"
#include "app/browser_page_fetcher.h"
#include "app/check_list_view.h"
#include "app/focus_frame.h"
#include "app/list_files.h"
#include "app/notices.h"
#include "app/pixel_font.h"
#include "app/version.h"
#include "app/web_browser.h"
#include "app/web_label.h"
#include "app/window_auto_run_view.h"
#include "app/window_prompts.h"
#include "check/auto_run.h"
#include "check/captcha.h"
#include "check/manual_check.h"
#include "linklist/link_list.h"
#include "runtime/errors.h"
#include "runtime/interval_timer.h"
#include "runtime/random.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace pelmik
{

namespace
{

// The outer size of the window with a classic frame (4-pixel borders, 30-pixel
// caption) around the form's client area of 1080 x 737.
constexpr int OuterWidth = 1088;
constexpr int OuterHeight = 771;

// The list's lines are 13 pixels high whatever the style's check box wants,
// so a million entries scroll as one uniform strip.
class LineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
    }
};

// Lays the window's focus chain through the widgets in the given order. Qt's
// setTabOrder leaves a widget that takes no focus where it is, and moves a
// widget whose focus proxy is its child together with the chain up to that
// child, which goes wrong while the child sits at the chain's end. So each
// widget is lent a focus policy and relieved of its proxy while the chain is
// laid, and both are given back afterwards.
void layFocusChain(const QList<QWidget *> &order)
{
    struct Saved {
        QWidget *widget;
        Qt::FocusPolicy policy;
        QWidget *proxy;
    };
    QList<Saved> saved;
    for (QWidget *widget : order) {
        saved.append({widget, widget->focusPolicy(), widget->focusProxy()});
        widget->setFocusProxy(nullptr);
        if (widget->focusPolicy() == Qt::NoFocus)
            widget->setFocusPolicy(Qt::TabFocus);
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    for (const Saved &s : saved) {
        s.widget->setFocusPolicy(s.policy);
        s.widget->setFocusProxy(s.proxy);
    }
}

} // namespace

TForm1::TForm1(Prompts *prompts, BrowserFactory browserFactory, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), m_links(new LinkList(this))
{
    if (!prompts) {
        m_ownPrompts = std::make_unique<WindowPrompts>(this);
        prompts = m_ownPrompts.get();
    }
    m_prompts = prompts;

    setWindowTitle(QStringLiteral("Pelmik " PELMIK_VERSION));
    // The taskbar's label is the application title, not the caption.
    setWindowIconText(applicationTitle());
    // Before the form's controls are made: the edits' labels take their width
    // from their captions in this font. (A form's font property is in points,
    // and the window's fonts are in pixels, as its controls' sizes are.)
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    setUpControls(browserFactory);
    nameForScreenReaders();
    addManualCheckKeys();
    layTabOrder();
    // The view makes its inner focus widget only once it is shown, at the end
    // of the chain; it is put back at the view's place when it comes.
    connect(WebBrowser1, &BrowserWidget::focusWidgetAdded, this, &TForm1::layTabOrder);
    wireEvents();

    m_files = std::make_unique<ListFiles>(*m_links, *m_prompts);
    m_manual = std::make_unique<ManualCheck>(*m_links, *WebBrowser1);
    m_autoRunView = std::make_unique<WindowAutoRunView>(AutoRunControls{
        ui->LabeledEdit1, ui->LabeledEdit6, ui->Label6, ui->ProgressBar1, ui->RichEdit1, m_prompts,
        ui->Bevel2, WebBrowser1, [this](const ProxyParams &proxy) {
            if (m_browserFetcher)
                m_browserFetcher->useProxy(proxy);
        }});
    m_autoRun =
        std::make_unique<AutoRun>(*m_links, IdHTTP1, *Timer1, *m_autoRunView, programRandom());
    // Over HTTPS the run follows the search service's own redirects to its
    // results pages.
    IdHTTP1.setRedirectPolicy(isResultsAddress);
    wireBrowserRun();
    // A termination signal ends the event loop without closing the window.
    connect(qApp, &QCoreApplication::aboutToQuit, m_autoRun.get(), &AutoRun::quit);
}

// The run through the view needs the real engine; a stand-in view has none,
// and "Через браузер" then leaves the run on the HTTP client. The engine's
// cookies go to the run, which alone knows whether they count (only those
// of a captcha the user solves for it do).
void TForm1::wireBrowserRun()
{
    m_autoRun->setCookieJar(&IdHTTP1.cookies());
    auto *browser = qobject_cast<WebBrowser *>(WebBrowser1);
    if (!browser)
        return;
    m_browserFetcher = new BrowserPageFetcher(*browser, this);
    m_browserFetcher->setObjectName(QStringLiteral("BrowserFetcher1"));
    m_autoRun->setBrowserFetcher(m_browserFetcher);
    // The run is the context: no cookie reaches it once it is gone.
    AutoRun *run = m_autoRun.get();
    connect(browser->profile()->cookieStore(), &QWebEngineCookieStore::cookieAdded, run,
            [run](const QNetworkCookie &cookie) { run->acceptBrowserCookie(cookie); });
}

TForm1::~TForm1() = default;

// The form makes the controls in the order they stack, bottom first: Label6
// lies beneath Bevel2, so that a long entry runs on beneath the frame's
// border and the donation box, as a label drawn on the form itself would.
void TForm1::setUpControls(const BrowserFactory &browserFactory)
{
    ui->setupUi(this);

    // The form gives the captions and the notices their size in pixels, in a
    // property of their own: its font property knows only points.
    for (QWidget *control : findChildren<QWidget *>()) {
        const QVariant pixels = control->property("pixelSize");
        if (pixels.isValid())
            control->setFont(pixelFont(control->font().family(), pixels.toInt()));
    }

    ui->CheckListBox1->setItemDelegate(new LineDelegate(ui->CheckListBox1));
    ui->CheckListBox1->setModel(m_links);
    ui->CheckListBox1->setSelectionModel(m_links->selectionModel());

    putBrowserInPlace(browserFactory);

    setUpNotices({ui->VrWebLabel1, ui->RichEdit2, ui->Label11, ui->Panel1, ui->Image1,
                  ui->VrWebLabel2, ui->Label8, ui->Label9, ui->Label10});

    // Neither the view before its first page nor the list while it is empty
    // shows the focus itself.
    new FocusFrame(WebBrowser1);
    new FocusFrame(ui->CheckListBox1);

    Timer1 = new IntervalTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
}

// The view comes from the factory (tests hand in a scripted one), so the form
// holds only its place: a plain widget with the view's name, geometry and
// screen reader name, which the view takes over, in the same place of the
// stack, before the place is dropped.
void TForm1::putBrowserInPlace(const BrowserFactory &browserFactory)
{
    QWidget *place = ui->WebBrowser1;
    WebBrowser1 = browserFactory ? browserFactory(this) : new WebBrowser(this);
    WebBrowser1->setObjectName(place->objectName());
    WebBrowser1->setGeometry(place->geometry());
    WebBrowser1->setAccessibleName(place->accessibleName());
    WebBrowser1->stackUnder(place);
    delete place;
    ui->WebBrowser1 = nullptr;
}

// The names a screen reader says for the frames, named after their captions,
// which the form cannot say without saying the captions twice. The edits take
// theirs from the labels above them.
void TForm1::nameForScreenReaders()
{
    ui->Bevel1->setAccessibleName(ui->Label2->text());
    ui->Bevel2->setAccessibleName(ui->Label3->text());
}

// The two steps of the manual check are pressed from anywhere in the window,
// the page in the view included: function keys, which neither a text field
// nor the view takes for itself. The buttons keep the focus where it was.
void TForm1::addManualCheckKeys()
{
    const auto key = [this](QPushButton *button, Qt::Key k) {
        const QKeySequence sequence(k);
        const QString hint = QStringLiteral("Клавиша %1").arg(sequence.toString());
        button->setToolTip(hint);
        button->setAccessibleDescription(hint);
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    };
    key(ui->Button1, Qt::Key_F3);
    key(ui->Button3, Qt::Key_F4);
}

// Laid here rather than by the form's tab stops: the chain holds the view's
// inner widgets, made by the view itself; and it keeps the controls that take no focus at their
// places, which Qt's setTabOrder, the one a form's tab stops call, leaves where they are.
void TForm1::layTabOrder()
{
    QList<QWidget *> order = {ui->Button1,      ui->Button2, ui->RichEdit1,
                              ui->LabeledEdit1, ui->BitBtn1, ui->CheckListBox1};
    // The view is one stop, whatever it has made inside itself: its inner
    // widgets follow it, so that Tab leaves the page for the next control.
    order << WebBrowser1 << WebBrowser1->findChildren<QWidget *>();
    order << QList<QWidget *>{
        ui->Button3,      ui->Button4,      ui->Button7,   ui->Button5,      ui->Button6,
        ui->Button10,     ui->ProgressBar1, ui->RichEdit2, ui->LabeledEdit2, ui->LabeledEdit3,
        ui->LabeledEdit4, ui->LabeledEdit5, ui->CheckBox1, ui->CheckBox3,    ui->CheckBox4,
        ui->CheckBox2,    ui->Button8,      ui->Button9,   ui->Panel1,       ui->LabeledEdit6};
    layFocusChain(order);
}

void TForm1::wireEvents()
{
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(ui->Button10, &QPushButton::clicked, this, &TForm1::Button10Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui->Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(ui->Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(Timer1, &IntervalTimer::timeout, this, &TForm1::Timer1Timer);
}

void TForm1::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int x = qMax(0, available.x() + (available.width() - OuterWidth) / 2);
    const int y = qMax(0, available.y() + (available.height() - OuterHeight) / 2);
    move(x, y);
}

// A termination signal ends the event loop without closing the window, so it
// never comes here.
void TForm1::closeEvent(QCloseEvent *event)
{
    const int unexported = m_links->unexportedMarks();
    if (unexported > 0) {
        // The run must not add marks behind the question: its count would
        // be stale by the time it is answered.
        m_autoRun->hold();
        const bool close = m_prompts->confirmClose(unexported);
        m_autoRun->release();
        if (!close) {
            event->ignore();
            return;
        }
    }
    m_autoRun->quit();
    event->accept();
}

// Asked before a Load or a Clear, as before closing: both drop every mark
// and end a run in progress.
bool TForm1::mayReplaceList()
{
    const bool running = m_autoRun->inProgress();
    const int unexported = m_links->unexportedMarks();
    if (!running && unexported == 0)
        return true;
    return m_prompts->confirmDiscard(unexported, running);
}

// The run holds from the click until the list is replaced or kept: no mark
// is made behind the question or the file dialog, and a cancelled dialog
// lets it go on where it was.
void TForm1::replaceList(const std::function<void()> &replace)
{
    m_autoRun->hold();
    const auto released = qScopeGuard([this] { m_autoRun->release(); });
    if (mayReplaceList())
        replace();
}

void TForm1::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        m_prompts->showError(e.message());
    } catch (const std::bad_alloc &) {
        m_prompts->showError(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        // Not one of ours, but it must not cross Qt's event loop either.
        m_prompts->showError(QString::fromUtf8(e.what()));
    } catch (...) {
        m_prompts->showError(QStringLiteral("Unexpected error"));
    }
}

void TForm1::BitBtn1Click()
{
    guarded([this] { replaceList([this] { m_files->load(); }); });
}

void TForm1::Button4Click()
{
    guarded([this] { replaceList([this] { m_links->clear(); }); });
}

void TForm1::Button5Click()
{
    guarded([this] { m_files->exportGood(); });
}

void TForm1::Button6Click()
{
    guarded([this] { m_files->exportBad(); });
}

void TForm1::Button10Click()
{
    guarded([this] { m_files->exportUnjudged(); });
}

void TForm1::Button2Click()
{
    guarded([this] { m_manual->start(); });
}

void TForm1::Button1Click()
{
    guarded([this] { m_manual->next(); });
}

void TForm1::Button3Click()
{
    guarded([this] { m_manual->markBad(); });
}

void TForm1::Button7Click()
{
    guarded([this] {
        m_autoRun->start(proxyFields(), ui->CheckBox3->isChecked(), ui->CheckBox4->isChecked());
    });
}

ProxyFields TForm1::proxyFields() const
{
    ProxyFields fields;
    fields.useProxy = ui->CheckBox1->isChecked();
    fields.address = ui->LabeledEdit2->text();
    fields.port = ui->LabeledEdit3->text();
    fields.authentication = ui->CheckBox2->isChecked();
    fields.login = ui->LabeledEdit4->text();
    fields.password = ui->LabeledEdit5->text();
    return fields;
}

void TForm1::Button8Click()
{
    guarded([this] { m_autoRun->pause(); });
}

void TForm1::Button9Click()
{
    guarded([this] { m_autoRun->proceed(); });
}

// The run shows a failed tick's error box itself, once this handler has
// returned, so that the timer keeps ticking while the box is open.
void TForm1::Timer1Timer()
{
    guarded([this] { m_autoRun->tick(); });
}

} // namespace pelmik
