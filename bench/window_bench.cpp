// Times the window: from program start until the main window is on screen,
// and from a click on "Do It" until the success box is on screen.
//
//   window_bench startup    exits as soon as the window is shown (time it
//                           from outside, e.g. with hyperfine)
//   window_bench click N    clicks N times in the working directory, which
//                           must hold the templates; prints the timings

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Unit1.h"

namespace {

// Notes when a message box is shown and closes it right away.
class BoxShownTimer : public QObject {
public:
    QElapsedTimer clock;
    qint64 shownAtNs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                shownAtNs = clock.nsecsElapsed();
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TForm1 form;
    form.ShowAtStoredPlace();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    const double shownMs = sinceStart.nsecsElapsed() / 1e6;

    if (argc >= 2 && std::strcmp(argv[1], "startup") == 0) {
        std::printf("main() to window shown: %.2f ms\n", shownMs);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "click") == 0) {
        BoxShownTimer timer;
        application.installEventFilter(&timer);
        form.findChild<QLineEdit*>("Edit1")->setText("Motor");
        std::vector<double> ms;
        for (int i = 0; i < std::atoi(argv[2]); ++i) {
            timer.shownAtNs = -1;
            timer.clock.start();
            QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
            if (timer.shownAtNs < 0) return 1;
            ms.push_back(timer.shownAtNs / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("click to success box: median %.2f ms, min %.2f ms, max %.2f ms over %zu clicks\n",
                    ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
        return 0;
    }
    std::fprintf(stderr, "usage: window_bench startup | window_bench click N\n");
    return 2;
}
