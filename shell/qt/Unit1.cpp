#include "Unit1.h"

#include <QAccessibleWidget>
#include <QKeyEvent>

#include "message_boxes.h"
#include "project_generation.h"
#include "stored_frame.h"
#include "ui_Unit1.h"

namespace {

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

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>())
{
    static const bool factoryInstalled = (QAccessible::installFactory(&MainWindowAccessible), true);
    (void)factoryInstalled;
    ui_->setupUi(this);
    // The form's geometry is the outer frame on the screen; setupUi applies
    // only its size, and the build reads its place from the form too.
    frame_ = new StoredFrame(this, QRect(QPoint(VARNHOLM_FORM_X, VARNHOLM_FORM_Y), size()));
    ui_->Button1->installEventFilter(new EnterPressesButton(ui_->Button1));
    // An exception must not unwind through Qt's own code: it ends here and
    // goes to the one place that shows it.
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    ui_->Button1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::ShowAtStoredPlace() { frame_->Show(); }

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
        if (frame_ != nullptr) frame_->Fit();
        break;
    default:
        break;
    }
    return handled;
}

void TForm1::Button1Click()
{
    const std::string projectName = ui_->Edit1->text().toLocal8Bit().toStdString();
    ShowSuccessBox(QString::fromLocal8Bit(varnholm::GenerateProjectFiles(projectName)));
}
