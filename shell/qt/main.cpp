// Start-up: the application and its title, the main window, the event loop.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

#include "Unit1.h"
#include "message_boxes.h"
#include "os_process.h"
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

// On a Wayland session that offers X11 too (XWayland), the window runs on
// X11: there a window may place itself and its boxes, and a box cannot be
// minimized away from the window it blocks. A platform the user chose with
// QT_QPA_PLATFORM is kept.
void PreferX11WhereOffered()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const char* display = std::getenv("DISPLAY");
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && display != nullptr && *display != '\0') {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any file is opened: a launcher may start the window with no
    // standard descriptors at all.
    varnholm::os::PrepareProcess();
    if (DisplayMissing()) {
        std::fprintf(stderr,
                     "Varnholm: no display to open the window on; run it on a desktop, or under a virtual "
                     "display: xvfb-run %s\n",
                     argv[0]);
        return 1;
    }
    PreferX11WhereOffered();
    // The program reads no arguments, and neither may the toolkit: it would
    // take options such as -qwindowgeometry or -stylesheet FILE from them.
    // The name the program was started by stays, link or not: it is the title.
    const char* startedAs = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    char* toolkitArguments[] = {const_cast<char*>(startedAs), nullptr};
    int toolkitArgumentCount = 1;
    QApplication application(toolkitArgumentCount, toolkitArguments);
    const QString title = QString::fromLocal8Bit(varnholm::shell::ApplicationTitle(startedAs));
    SetBoxTitle(title);
    if (!title.isEmpty()) application.setApplicationName(title);
    // Varnholm's own icon on the window and both boxes, and the desktop
    // entry named, so that docks and task bars group it under its icon and
    // name whatever the program file is called.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/varnholm-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("varnholm"));

    TForm1 Form1;
    Form1.ShowAtStoredPlace();
    return application.exec();
}
