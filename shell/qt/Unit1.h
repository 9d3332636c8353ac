// The main window: a field for the project name and the button that runs
// the command. Layout lives in Unit1.ui; what a click does lives in the
// cloning library and in message_boxes.
#pragma once

#include <QTimer>
#include <QWidget>

#include "ui_Unit1.h"

// The controls come from the designer form and are public, so that anything
// holding the window can reach Button1 and Edit1 by name.
class TForm1 : public QWidget, public Ui_TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Shows the window with its frame at the stored place and size.
    void ShowAtStoredPlace();

public slots:
    // Runs the command with the project name typed in Edit1.
    void Button1Click();

protected:
    bool event(QEvent* event) override;

private:
    // Gives the client area what the stored outer size leaves inside the
    // frame, each time the frame's size becomes known or changes, but never
    // less than the controls need; and while the window settles, holds the
    // frame at the stored place.
    void FitFrameToStoredSize();

    QRect storedFrame_;
    QMargins fittedTo_{-1, -1, -1, -1};
    QTimer settle_;
    int settleTicks_ = 0;
};
