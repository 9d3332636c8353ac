// A window manager frames and places a new window, and may move it once
// more, at moments no event reliably marks: for a short while after a window
// is shown, what keeps it in place runs on a timer as well as on its events.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class Settle : public QObject {
public:
    // `step` runs every 50 ms, `ticks` times, after each Start.
    Settle(QObject* parent, int ticks, std::function<void()> step);

    void Start();
    // True until the last tick after the last Start.
    bool IsActive() const { return timer_.isActive(); }

private:
    QTimer timer_;
    const int ticks_;
    int ticked_ = 0;
    std::function<void()> step_;
};
