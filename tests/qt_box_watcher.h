// Watches for the application's modal message box from a timer, which the
// box's own event loop runs: once `ready` says the box may be read (at once
// when not given), hands it to `handle` a single time and stops.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace varnholm::test {

class BoxWatcher {
public:
    using Check = std::function<bool(QMessageBox&)>;
    using Handle = std::function<void(QMessageBox&)>;

    explicit BoxWatcher(Handle handle, Check ready = {}, int intervalMs = 5)
        : handle_(std::move(handle)), ready_(std::move(ready))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(intervalMs);
    }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // True once a box has been handed over.
    bool Handled() const { return handled_; }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        if (ready_ && !ready_(*box)) return;
        timer_.stop();
        handled_ = true;
        handle_(*box);
    }

    Handle handle_;
    Check ready_;
    QTimer timer_;
    bool handled_ = false;
};

}  // namespace varnholm::test
