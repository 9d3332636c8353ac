#include "stored_frame.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Some window managers move a new window once more well after it is shown.
constexpr int kSettleTicks = 30;

}  // namespace

StoredFrame::StoredFrame(QWidget* window, QRect frame)
    : QObject(window), window_(window), frame_(frame), settle_(this, kSettleTicks, [this] { Fit(); })
{
}

void StoredFrame::Show()
{
    window_->move(frame_.topLeft());
    window_->show();
    // Asked for, not left to the window manager: some give a new window the
    // focus only now and then.
    window_->activateWindow();
    settle_.Start();
    Fit();
}

void StoredFrame::Fit()
{
    QWindow* window = window_->windowHandle();
    if (window == nullptr) return;
    const QMargins frame = window->frameMargins();
    // Only a new frame changes the size: a size the user chose stays.
    if (frame != fittedTo_) {
        fittedTo_ = frame;
        // A thick title bar must not cut the controls: the client keeps
        // what they need, and the frame grows instead.
        const QRect controls = window_->childrenRect();
        window_->resize(std::max(frame_.width() - frame.left() - frame.right(), controls.right() + 1),
                        std::max(frame_.height() - frame.top() - frame.bottom(), controls.bottom() + 1));
    }
    // Some window managers once take the stored place for the client
    // area's rather than the frame's: asked again, they put the frame there.
    if (settle_.IsActive() && !frame.isNull() && window->framePosition() != frame_.topLeft()) {
        window->setFramePosition(frame_.topLeft());
    }
}
