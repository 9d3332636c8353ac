// Waiting, within the event loop, for what a window system does in its own
// time; and taking a window away on Wayland only between its frames.
#pragma once

#include <QEvent>

#include <functional>

class QObject;
class QWidget;

// Does `start`, then runs events until one of `type` reaches `watched` or
// `patienceMs` pass; says which.
bool AwaitEvent(QObject* watched, QEvent::Type type, int patienceMs, const std::function<void()>& start);

// Qt 6.4's Wayland plugin frees a frame callback twice, and aborts, when the
// compositor answers it while the window is being unmapped; a window that
// has just redrawn itself (activated, or a title bar button pressed) has one
// out. So `widget` stops drawing, and `putAway` runs once its window's next
// update is due, which is when its last frame is shown: the second update
// asked for, as the first may be due to an answer to a frame drawn over
// meanwhile. A frame not shown in time (weston never shows one of a
// minimized window; Qt 6.4 forgets an update asked for while it thinks the
// compositor stopped answering) is not waited for.
void PutAwayBetweenFrames(QWidget* widget, const std::function<void()>& putAway);
