// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// QTEST_MAIN for the tests that show the real browser view: the view is
// drawn and the engine switched as the program does it before the
// application exists, and the test's own options stay for qExec.
#pragma once

#include "app/start_up.h"
#include "app/web_engine_arguments.h"

#include <QApplication>
#include <QtTest>

#define PELMIK_WEB_ENGINE_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        drawBrowserViewInSoftware();                                                               \
        WebEngineArguments arguments(argc, argv);                                                  \
        QApplication app(arguments.argc(), arguments.argv());                                      \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
