// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/web_label_accessible.h"

#include "app/accessible_factory.h"
#include "app/web_label.h"

namespace pelmik
{

WebLabelAccessible::WebLabelAccessible(TVrWebLabel *label)
    : QAccessibleWidget(label, QAccessible::Link)
{
}

TVrWebLabel *WebLabelAccessible::label() const
{
    return static_cast<TVrWebLabel *>(widget());
}

QString WebLabelAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        // The label paints its caption itself, so Qt cannot know it.
        return label()->accessibleName().isEmpty() ? label()->Caption() : label()->accessibleName();
    case QAccessible::Value:
        return label()->URL();
    default:
        return QAccessibleWidget::text(t);
    }
}

QStringList WebLabelAccessible::actionNames() const
{
    return {pressAction()};
}

void WebLabelAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && label()->isEnabled())
        label()->open();
}

QStringList WebLabelAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

void WebLabelAccessible::install()
{
    installAccessibleFactory<TVrWebLabel, WebLabelAccessible>();
}

} // namespace pelmik
