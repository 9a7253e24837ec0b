// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/unit1.h"

#include "app/check_list_view.h"
#include "app/focus_frame.h"
#include "app/labeled_edit.h"
#include "app/pixel_font.h"
#include "app/rich_edit.h"
#include "app/version.h"
#include "app/web_browser.h"
#include "app/window_auto_run_view.h"
#include "app/window_prompts.h"
#include "check/auto_run.h"
#include "check/manual_check.h"
#include "linklist/link_list.h"
#include "linklist/list_files.h"
#include "runtime/app_title.h"
#include "runtime/errors.h"
#include "runtime/interval_timer.h"
#include "runtime/random.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTextEdit>

namespace pelmik
{

namespace
{

constexpr int OuterWidth = 1088;
constexpr int OuterHeight = 771;
// The client area of a window of that outer size with a classic frame (4-pixel
// borders, 30-pixel caption); the controls' positions are within it.
constexpr int ClientWidth = 1080;
constexpr int ClientHeight = 737;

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

void makeRed(QLabel *label, int pixels)
{
    label->setFont(pixelFont(QStringLiteral("MS Sans Serif"), pixels));
    // A style sheet, not the palette: the styled edits beside these labels
    // would otherwise leave them painted in the default text colour.
    label->setStyleSheet(QStringLiteral("color: #ff0000;"));
}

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
    : QWidget(parent), m_links(new LinkList(this))
{
    if (!prompts) {
        m_ownPrompts = std::make_unique<WindowPrompts>(this);
        prompts = m_ownPrompts.get();
    }
    m_prompts = prompts;

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pelmik " PELMIK_VERSION));
    // The taskbar's label is the application title, not the caption.
    setWindowIconText(applicationTitle());
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(ClientWidth, ClientHeight);

    createControls(browserFactory);
    nameForScreenReaders();
    addManualCheckKeys();
    setTabOrder();
    // The view makes its inner focus widget only once it is shown, at the end
    // of the chain; it is put back at the view's place when it comes.
    connect(WebBrowser1, &BrowserWidget::focusWidgetAdded, this, &TForm1::setTabOrder);
    wireEvents();

    m_files = std::make_unique<ListFiles>(*m_links, *m_prompts);
    m_manual = std::make_unique<ManualCheck>(*m_links, *WebBrowser1);
    m_autoRunView = std::make_unique<WindowAutoRunView>(AutoRunControls{
        LabeledEdit1, LabeledEdit6, CheckBox1, LabeledEdit2, LabeledEdit3, CheckBox2, LabeledEdit4,
        LabeledEdit5, CheckBox3, Label6, ProgressBar1, RichEdit1, m_prompts, Bevel2});
    m_autoRun =
        std::make_unique<AutoRun>(*m_links, IdHTTP1, *Timer1, *m_autoRunView, programRandom());
}

TForm1::~TForm1() = default;

void TForm1::createControls(const BrowserFactory &browserFactory)
{
    const auto button = [this](const char *name, const QString &caption, QRect geometry) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        // Return and Enter press the focused button, as Space does.
        b->setAutoDefault(true);
        return b;
    };
    const auto label = [this](const char *name, const QString &text, QRect geometry) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        return l;
    };
    const auto edit = [this](const char *name, const QString &caption, const QString &text,
                             QRect geometry) {
        auto *e = new TLabeledEdit(caption, this);
        e->setObjectName(QLatin1String(name));
        e->EditLabel()->setObjectName(QLatin1String(name) + QLatin1String("Label"));
        e->setText(text);
        e->place(geometry.x(), geometry.y(), geometry.width(), geometry.height());
        e->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(shadow); }"));
        return e;
    };
    const auto frame = [this](const char *name, QRect geometry) {
        auto *f = new QFrame(this);
        f->setObjectName(QLatin1String(name));
        f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        f->setGeometry(geometry);
        f->lower();
        return f;
    };

    Bevel1 = frame("Bevel1", {268, 4, 789, 381});
    Bevel2 = frame("Bevel2", {269, 384, 409, 241});

    Button1 = button("Button1", QStringLiteral("Далее"), {472, 344, 75, 25});
    Button2 = button("Button2", QStringLiteral("Начать"), {272, 8, 75, 25});

    RichEdit1 = new TRichEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(48, 761, 993, 17);

    LabeledEdit1 = edit("LabeledEdit1", QStringLiteral("Задержка обращения (мс)"),
                        QStringLiteral("5000"), {312, 442, 121, 19});
    BitBtn1 = button("BitBtn1", QStringLiteral("Загрузить URLs"), {22, 472, 97, 25});

    CheckListBox1 = new CheckListView(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setGeometry(8, 8, 257, 433);
    CheckListBox1->setFrameStyle(QFrame::Box | QFrame::Plain);
    CheckListBox1->setUniformItemSizes(true);
    CheckListBox1->setItemDelegate(new LineDelegate(CheckListBox1));
    CheckListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    CheckListBox1->setModel(m_links);
    CheckListBox1->setSelectionModel(m_links->selectionModel());

    WebBrowser1 = browserFactory ? browserFactory(this) : new WebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(280, 40, 761, 297);

    Button3 = button("Button3", QStringLiteral("Пометить плохую"), {552, 344, 185, 25});
    Button4 = button("Button4", QStringLiteral("Очистить ссылки"), {136, 472, 97, 25});
    Button7 = button("Button7", QStringLiteral("Старт автомата"), {312, 474, 153, 25});
    Button5 = button("Button5", QStringLiteral("Выигрузить хорошие URL"), {32, 504, 193, 25});
    Button6 = button("Button6", QStringLiteral("Выгрузить битые URL"), {32, 536, 193, 25});

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(312, 503, 321, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    notices = createNotices(this);

    LabeledEdit2 = edit("LabeledEdit2", QStringLiteral("IP прокси"), {}, {424, 542, 121, 19});
    LabeledEdit3 = edit("LabeledEdit3", QStringLiteral("Порт прокси"), {}, {552, 542, 121, 19});
    LabeledEdit4 = edit("LabeledEdit4", QStringLiteral("Логин прокси"), {}, {424, 580, 121, 19});
    LabeledEdit5 = edit("LabeledEdit5", QStringLiteral("Пароль прокси"), {}, {552, 580, 121, 19});
    LabeledEdit5->setEchoMode(QLineEdit::Password);

    CheckBox1 = new QCheckBox(QStringLiteral("Юзать прокси"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(312, 536, 97, 17);
    CheckBox2 = new QCheckBox(QStringLiteral("Аунтефикация"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(312, 584, 97, 17);
    // Between the proxy boxes, in the only free room of the panel that
    // leaves every other control where it was: HTTPS is asked for directly
    // and through the proxy alike.
    CheckBox3 = new QCheckBox(QStringLiteral("HTTPS"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setGeometry(312, 560, 97, 17);

    Button8 = button("Button8", QStringLiteral("Пауза"), {472, 473, 57, 25});
    Button9 = button("Button9", QStringLiteral("Продолжить"), {536, 473, 73, 25});

    LabeledEdit6 = edit("LabeledEdit6", QStringLiteral("Случайная добавка до"),
                        QStringLiteral("4000"), {464, 442, 121, 19});

    Label2 = label("Label2", QStringLiteral("Ручной режим"), {360, 8, 129, 24});
    makeRed(Label2, 19);
    Label3 = label("Label3", QStringLiteral("АВТО режим"), {288, 392, 117, 24});
    makeRed(Label3, 19);
    Label1 = label("Label1", QStringLiteral("Формат: http://site.ru  Например: site.ru"),
                   {8, 448, 217, 13});
    Label4 = label("Label4",
                   QStringLiteral("Галочками помечены \"битые\" ссылки (которых нет в яндекс)"),
                   {8, 624, 547, 24});
    makeRed(Label4, 19);
    Label7 = label("Label7",
                   QStringLiteral("Внимание!!! Яндекс иногда может определить, что юзается софт. "
                                  "Для этого после проверки выгрузите список битых ссылок и "
                                  "проверьте его в ручном режиме!"),
                   {8, 648, 1040, 16});
    makeRed(Label7, 13);
    Label5 = label("Label5", QStringLiteral("Проверка:"), {280, 605, 53, 13});
    Label6 = label("Label6", QString(), {336, 606, 3, 13});
    Label6->setTextFormat(Qt::PlainText); // it shows entries, which may hold "<b>"
    // A long entry runs on beneath the frame's border and the donation box, as
    // a label drawn on the form itself would: neither is ever painted over.
    Label6->stackUnder(Bevel2);

    // Neither the view before its first page nor the list while it is empty
    // shows the focus itself.
    new FocusFrame(WebBrowser1);
    new FocusFrame(CheckListBox1);

    Timer1 = new IntervalTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
}

// The names a screen reader says for the controls whose kind gives it none;
// the edits take theirs from the labels above them.
void TForm1::nameForScreenReaders()
{
    CheckListBox1->setAccessibleName(QStringLiteral("Список ссылок"));
    WebBrowser1->setAccessibleName(QStringLiteral("Окно браузера"));
    RichEdit1->setAccessibleName(QStringLiteral("Страница автопроверки"));
    ProgressBar1->setAccessibleName(QStringLiteral("Ход автопроверки"));
    CheckBox3->setAccessibleName(QStringLiteral("HTTPS"));
    CheckBox3->setAccessibleDescription(QStringLiteral("Автопроверка по HTTPS"));
    notices.RichEdit2->setAccessibleName(QStringLiteral("Помощь автору"));
    notices.Panel1->setAccessibleName(QStringLiteral("Реклама"));
    notices.Image1->setAccessibleName(QStringLiteral("Логотип"));
    Bevel1->setAccessibleName(Label2->text());
    Bevel2->setAccessibleName(Label3->text());
    // The caption has no mnemonic, so this ties the two for screen readers only.
    Label5->setBuddy(Label6);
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
    key(Button1, Qt::Key_F3);
    key(Button3, Qt::Key_F4);
}

void TForm1::setTabOrder()
{
    QList<QWidget *> order = {Button1, Button2, RichEdit1, LabeledEdit1, BitBtn1, CheckListBox1};
    // The view is one stop, whatever it has made inside itself: its inner
    // widgets follow it, so that Tab leaves the page for the next control.
    order << WebBrowser1 << WebBrowser1->findChildren<QWidget *>();
    order << QList<QWidget *>{
        Button3,           Button4,      Button7,      Button5,      Button6,        ProgressBar1,
        notices.RichEdit2, LabeledEdit2, LabeledEdit3, LabeledEdit4, LabeledEdit5,   CheckBox1,
        CheckBox3,         CheckBox2,    Button8,      Button9,      notices.Panel1, LabeledEdit6};
    layFocusChain(order);
}

void TForm1::wireEvents()
{
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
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
    guarded([this] { m_files->load(); });
}

void TForm1::Button4Click()
{
    guarded([this] { m_links->clear(); });
}

void TForm1::Button5Click()
{
    guarded([this] { m_files->exportGood(); });
}

void TForm1::Button6Click()
{
    guarded([this] { m_files->exportBad(); });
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
    guarded([this] { m_autoRun->start(); });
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
