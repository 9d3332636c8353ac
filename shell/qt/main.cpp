// Start-up: the application and its title, the main window, the event loop.

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "Unit1.h"
#include "shell_texts.h"

namespace {

// On a machine without a display the toolkit would only print a cryptic
// plug-in error; a plain line says what to do instead.
bool DisplayMissing()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    return unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    if (DisplayMissing()) {
        std::fprintf(stderr,
                     "Varnholm: no display to open the window on; run it on a desktop, or under a virtual "
                     "display: xvfb-run %s\n",
                     argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    application.setApplicationName(QString::fromLocal8Bit(
        varnholm::shell::ApplicationTitle(QCoreApplication::applicationFilePath().toLocal8Bit().toStdString())));

    TForm1 form;
    Form1 = &form;
    form.ShowAtStoredPlace();
    const int exitCode = application.exec();
    Form1 = nullptr;
    return exitCode;
}
