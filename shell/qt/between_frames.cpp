#include "between_frames.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Quits the loop when the awaited event comes, and remembers that it did.
class Arrival : public QObject {
public:
    Arrival(QObject* watched, QEvent::Type type, QEventLoop& loop) : watched_(watched), type_(type), loop_(loop)
    {
        watched->installEventFilter(this);
    }
    ~Arrival() override { watched_->removeEventFilter(this); }
    Arrival(const Arrival&) = delete;
    Arrival& operator=(const Arrival&) = delete;

    bool arrived = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!arrived && object == watched_ && event->type() == type_) {
            arrived = true;
            loop_.quit();
        }
        return false;
    }

private:
    QObject* watched_;
    QEvent::Type type_;
    QEventLoop& loop_;
};

// A compositor shows a frame within a few refreshes.
constexpr int kFramePatienceMs = 300;

}  // namespace

bool AwaitEvent(QObject* watched, QEvent::Type type, int patienceMs, const std::function<void()>& start)
{
    QEventLoop loop;
    const Arrival arrival(watched, type, loop);
    QTimer::singleShot(patienceMs, &loop, &QEventLoop::quit);
    start();
    // It may have come within `start`, before the loop could be quit.
    if (!arrival.arrived) loop.exec();
    return arrival.arrived;
}

void PutAwayBetweenFrames(QWidget* widget, const std::function<void()>& putAway)
{
    widget->setUpdatesEnabled(false);
    QWindow* window = widget->windowHandle();
    const auto askForAnUpdate = [window] { window->requestUpdate(); };
    if (AwaitEvent(window, QEvent::UpdateRequest, kFramePatienceMs, askForAnUpdate))
        AwaitEvent(window, QEvent::UpdateRequest, kFramePatienceMs, askForAnUpdate);
    putAway();
    widget->setUpdatesEnabled(true);
}
