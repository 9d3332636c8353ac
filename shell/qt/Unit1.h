// The main window: a field for the project name and the button that runs
// the command. Its layout is the designer form Unit1.ui; what a click does
// lives in the cloning library, how the boxes show in message_boxes, how the
// frame keeps its stored place in stored_frame.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}
class StoredFrame;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the window with its frame at the stored place and size.
    void ShowAtStoredPlace();

public slots:
    // Runs the command with the project name typed in Edit1.
    void Button1Click();

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<Ui::TForm1> ui_;
    StoredFrame* frame_ = nullptr;  // owned by this window
};
