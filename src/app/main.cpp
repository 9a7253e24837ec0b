#include "app_icon.h"
#include "engine_check.h"
#include "no_traces.h"
#include "start_up.h"
#include "unit1.h"
#include "web_browser.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const NoTraces noTraces;
    drawBrowserViewInSoftware();
    WebEngineArguments arguments(argc, argv);
    QApplication app(arguments.argc(), arguments.argv());
    app.setWindowIcon(applicationIcon());
    installFontSubstitutes();

    return runApplication(app, [] {
        requireWebEngine();
        return std::make_unique<TForm1>();
    });
}
