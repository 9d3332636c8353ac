#include "message_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "between_frames.h"
#include "settle.h"
#include "shell_texts.h"

namespace {

QString boxTitle;

// What a title bar needs beside its caption: buttons on both sides (some
// window managers put a menu button on the left), an icon, margins.
constexpr int kTitleBarExtras = 160;
// Window managers draw captions in a title font of their own, often larger
// than the application's (icewm's is 12-point bold): the caption is given
// room for the larger of the two.
constexpr int kTitleFontPoints = 12;

// Keeps a box centred on the screen and in view. A box reaches its final
// size, and a window manager frames and places it, only after it is shown,
// at moments no event reliably marks: so the box is centred on every change
// and, for a short while after it appears, on a timer too. And a modal box
// put away (a window manager may offer that even without a minimize button)
// would leave a main window that ignores input with no sign why, so it
// comes straight back (on Wayland: it counts as answered).
class KeepInView : public QObject {
public:
    explicit KeepInView(QWidget* box) : QObject(box), box_(box), settle_(this, kSettleTicks, [this] { Centre(); })
    {
        box->installEventFilter(this);
    }

    // Wayland: the compositor took the keyboard from the minimized box and
    // handed it to no window, and lets no program take it. It gives it to a
    // window it maps, and when that goes, to the window below: so the box is
    // mapped once more and put away as soon as it has the keyboard, and the
    // window it blocked has it again, as after OK.
    void HandTheKeyboardBack()
    {
        if (!answeredByMinimizing_) return;
        // A compositor that gives it to no window (one without a keyboard)
        // is not waited for long.
        AwaitEvent(box_, QEvent::WindowActivate, kActivationPatienceMs, [this] {
            box_->setWindowState(Qt::WindowNoState);
            box_->show();
        });
        PutAwayBetweenFrames(box_, [this] { box_->hide(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (box_->isMinimized()) PutBack();
            break;
        case QEvent::Show:
            // Minimizing through the window itself (as Qt's own title bar
            // on Wayland does) may reach the window before the widget.
            if (QWindow* window = box_->windowHandle(); window != nullptr && !watchingWindow_) {
                watchingWindow_ = true;
                QObject::connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
                    if (state == Qt::WindowMinimized) PutBack();
                });
            }
            settle_.Start();
            Centre();
            break;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::WindowActivate:
            Centre();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void PutBack()
    {
        QTimer::singleShot(0, box_, [this] {
            if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
                // Wayland lets no program bring a minimized window back, nor
                // tells it where the window went: the box is answered as its
                // one button would be, so the window it blocked takes input.
                if (answeredByMinimizing_) return;
                answeredByMinimizing_ = true;
                PutAwayBetweenFrames(box_, [this] { box_->close(); });
                return;
            }
            box_->setWindowState(box_->windowState() & ~Qt::WindowMinimized);
            box_->show();
            box_->activateWindow();
        });
    }

    static constexpr int kSettleTicks = 20;
    static constexpr int kActivationPatienceMs = 1000;

    void Centre()
    {
        // The frame margins as the window manager last told them (the
        // widget's copy is brought up to date only now and then), around the
        // widget's size: the window takes that size only once it is mapped,
        // and until then has the toolkit's default, which a request made
        // with it would give the box.
        QWindow* window = box_->windowHandle();
        if (window == nullptr) return;
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QMargins margins = window->frameMargins();
        const QSize frame = box_->size().grownBy(margins);
        const QPoint wanted = screen->geometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
        // The client's place, not the frame's: some window managers (fvwm,
        // for a decorated transient) take any asked-for place as the
        // client's whatever gravity the window states.
        const QRect client(wanted + QPoint(margins.left(), margins.top()), box_->size());
        if (window->geometry() != client) window->setGeometry(client);
    }

    QWidget* box_;
    bool watchingWindow_ = false;
    bool answeredByMinimizing_ = false;
    Settle settle_;
};

void ShowBox(QMessageBox::Icon icon, const QString& text)
{
    // The toolkit puts its own application name (never empty) in a title
    // left empty; a zero-width space keeps an empty title empty to the eye.
    QMessageBox box(icon, boxTitle.isEmpty() ? QStringLiteral("\u200B") : boxTitle, text, QMessageBox::Ok);
    // A project name is shown as typed: "<h1>Motor" is no heading.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // A title bar without a minimize button.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Wide enough for its caption, which a window manager would cut short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont captionFont = QApplication::font();
        captionFont.setBold(true);
        if (captionFont.pointSizeF() < kTitleFontPoints) captionFont.setPointSizeF(kTitleFontPoints);
        const int width = QFontMetrics(captionFont).horizontalAdvance(boxTitle) + kTitleBarExtras;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    auto* keeper = new KeepInView(&box);  // owned by the box
    box.exec();
    keeper->HandTheKeyboardBack();
}

}  // namespace

void SetBoxTitle(const QString& title) { boxTitle = title; }

void ShowSuccessBox(const QString& message) { ShowBox(QMessageBox::NoIcon, message); }

void ShowErrorBox(const QString& message) { ShowBox(QMessageBox::Critical, message); }

void ShowException(std::exception_ptr exception)
{
    using namespace varnholm::shell;
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText(exception)));
}

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ShowException(std::current_exception());
    }
}
