// The browser view's place in the window. The real one embeds Qt WebEngine;
// tests can put a scripted one in its place.
#pragma once

#include "check/browser_view.h"

#include <QWidget>
#include <functional>

class BrowserWidget : public QWidget, public BrowserView
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

using BrowserFactory = std::function<BrowserWidget *(QWidget *parent)>;
