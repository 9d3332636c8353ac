// The main window's frame at its stored place and outer size, whatever frame
// the window manager gives it and whenever it tells its size.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

#include "settle.h"

class QWidget;

class StoredFrame : public QObject {
public:
    // For `window`, which owns it.
    StoredFrame(QWidget* window, QRect frame);

    // Shows the window at the stored place, and holds its frame there while
    // the window settles.
    void Show();

    // Gives the client area what the stored outer size leaves inside the
    // frame, each time the frame's size becomes known or changes, but never
    // less than the controls need; and while the window settles, holds the
    // frame at the stored place. The window calls it once it has taken each
    // event that may tell its frame: shown, moved, resized, activated.
    void Fit();

private:
    QWidget* const window_;
    const QRect frame_;
    QMargins fittedTo_{-1, -1, -1, -1};
    Settle settle_;
};
