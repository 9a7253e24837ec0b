// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A hyperlink label that paints its caption itself: one look while the mouse
// is over it, another while it is away, and a left click opens its address
// with the desktop's default handler (QDesktopServices, so a handler set
// there for the address's scheme takes it instead).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace pelmik
{

class TVrWebLabel : public QWidget
{
    Q_OBJECT
    // So that the window's form holds the caption with the label's place.
    Q_PROPERTY(QString caption READ Caption WRITE setCaption)
public:
    // The design's fonts carry their text colour with them.
    struct LabelFont {
        QFont font;
        QColor color;
    };

    // Drawn around the caption's glyphs when visible.
    struct Outline {
        QColor color = Qt::white;
        bool visible = false;
        int width = 1;
    };

    explicit TVrWebLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Kept as given; turned into a QUrl only when opened.
    QString URL() const { return m_url; }
    void setURL(const QString &url) { m_url = url; }

    LabelFont FontEnter() const { return m_fontEnter; }
    void setFontEnter(const LabelFont &font);
    LabelFont FontLeave() const { return m_fontLeave; }
    void setFontLeave(const LabelFont &font);

    QColor ColorEnter() const { return m_colorEnter; }
    void setColorEnter(const QColor &color);
    QColor ColorLeave() const { return m_colorLeave; }
    void setColorLeave(const QColor &color);

    bool Transparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    Outline TextOutline() const { return m_outline; }
    void setTextOutline(const Outline &outline);

    // The display state; a disabled label shows the mouse-away look whatever it is.
    bool isMouseOver() const { return m_mouseOver; }
    // The look in force now: the one the next paint uses.
    LabelFont currentFont() const;
    QColor currentColor() const;

    // What a left click does: hands URL to the desktop and forgets it. Also
    // the press action a screen reader offers.
    void open();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool showsEnterLook() const { return m_mouseOver && isEnabled(); }
    void setMouseOver(bool over);

    QString m_caption;
    QString m_url;
    LabelFont m_fontEnter;
    LabelFont m_fontLeave;
    QColor m_colorEnter;
    QColor m_colorLeave;
    bool m_transparent = false;
    Outline m_outline;
    bool m_mouseOver = false;
};

} // namespace pelmik
