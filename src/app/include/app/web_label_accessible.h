// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader sees of a hyperlink label: a link named by its
// caption, with one action, "Press", that opens the address as a click does.
// The label stays out of the tab order; the action needs no focus.
#pragma once

#include <QAccessibleWidget>

namespace pelmik
{

class TVrWebLabel;

class WebLabelAccessible : public QAccessibleWidget
{
public:
    explicit WebLabelAccessible(TVrWebLabel *label);

    QString text(QAccessible::Text t) const override;

    // The action interface comes with QAccessibleWidget.
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // Registered once, by the first label made.
    static void install();

private:
    TVrWebLabel *label() const;
};

} // namespace pelmik
