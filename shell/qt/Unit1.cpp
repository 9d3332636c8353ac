#include "Unit1.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>

#include "message_boxes.h"
#include "project_generation.h"

namespace {

// A window manager frames and places a new window at moments no event
// reliably marks, and some move it once more after that: for this long
// after it is shown, the frame is brought back to its stored place.
constexpr int kSettleIntervalMs = 50;
constexpr int kSettleTicks = 30;

// A push button outside a dialog ignores Enter; here a focused button runs
// on Enter as it does on Space.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                static_cast<QAbstractButton*>(watched)->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// A plain widget is a "filler" to a screen reader; the main window is a
// frame, as a QMainWindow would be.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TForm1") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(&MainWindowAccessible), true);
    (void)factoryInstalled;
    setupUi(this);
    // The form's geometry is the outer frame on the screen; setupUi applies
    // only its size, so the position is repeated here.
    storedFrame_ = QRect(QPoint(200, 108), size());
    Button1->installEventFilter(new EnterPressesButton(Button1));
    // An exception must not unwind through Qt's own code: it ends here and
    // goes to the one place that shows it.
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    Button1->setFocus();
    connect(&settle_, &QTimer::timeout, this, [this] {
        FitFrameToStoredSize();
        if (++settleTicks_ >= kSettleTicks) settle_.stop();
    });
}

void TForm1::ShowAtStoredPlace()
{
    move(storedFrame_.topLeft());
    show();
    // Asked for, not left to the window manager: some give a new window the
    // focus only now and then.
    activateWindow();
    settleTicks_ = 0;
    settle_.start(kSettleIntervalMs);
    FitFrameToStoredSize();
}

bool TForm1::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The focus frame shows whenever the window is active, not only
        // once a key has moved the focus (the toolkit forgets that on
        // activation, so it is said again here).
        setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focus = focusWidget()) focus->update();
        [[fallthrough]];
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        // A window manager frames the window after it is shown and may tell
        // its frame's size later still; each of these may be the moment.
        FitFrameToStoredSize();
        break;
    default:
        break;
    }
    return handled;
}

void TForm1::FitFrameToStoredSize()
{
    QWindow* window = windowHandle();
    if (window == nullptr) return;
    const QMargins frame = window->frameMargins();
    // Only a new frame changes the size: a size the user chose stays.
    if (frame != fittedTo_) {
        fittedTo_ = frame;
        // A thick title bar must not cut the controls: the client keeps
        // what they need, and the frame grows instead.
        const QRect controls = childrenRect();
        resize(std::max(storedFrame_.width() - frame.left() - frame.right(), controls.right() + 1),
               std::max(storedFrame_.height() - frame.top() - frame.bottom(), controls.bottom() + 1));
    }
    // Some window managers once take the stored place for the client
    // area's rather than the frame's: asked again, they put the frame there.
    if (settle_.isActive() && !frame.isNull() && window->framePosition() != storedFrame_.topLeft()) {
        window->setFramePosition(storedFrame_.topLeft());
    }
}

void TForm1::Button1Click()
{
    const std::string projectName = Edit1->text().toLocal8Bit().toStdString();
    ShowSuccessBox(QString::fromLocal8Bit(varnholm::GenerateProjectFiles(projectName)));
}
