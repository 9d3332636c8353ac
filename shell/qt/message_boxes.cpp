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

#include "shell_texts.h"

namespace {

QString boxTitle;

// What a title bar needs beside its caption: the buttons, an icon, margins.
constexpr int kTitleBarExtras = 120;

// Keeps a box centred on the screen and in view. A box reaches its final
// size, and a window manager tells the size of its frame, only after it is
// shown. And a modal box put away (a window manager may offer that even
// without a minimize button) would leave a main window that ignores input
// with no sign why, so it comes straight back.
class KeepInView : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (box->isMinimized()) {
                QTimer::singleShot(0, box, [box] {
                    box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
                    box->show();
                    box->activateWindow();
                });
            }
            break;
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::WindowActivate: {
            const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
            const QRect frame = box->frameGeometry();
            const QPoint wanted = screen->geometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
            if (frame.topLeft() != wanted) box->move(wanted);
            break;
        }
        default:
            break;
        }
        return false;
    }
};

void ShowBox(QMessageBox::Icon icon, const QString& text)
{
    // The toolkit puts its own application name (never empty) in a title
    // left empty; a zero-width space keeps an empty title empty to the eye.
    QMessageBox box(icon, boxTitle.isEmpty() ? QStringLiteral("\u200B") : boxTitle, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // A title bar without a minimize button.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Wide enough for its caption, which a window manager would cut short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont captionFont = QApplication::font();
        captionFont.setBold(true);
        const int width = QFontMetrics(captionFont).horizontalAdvance(boxTitle) + kTitleBarExtras;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    KeepInView keeper;
    box.installEventFilter(&keeper);
    box.exec();
}

}  // namespace

void SetBoxTitle(const QString& title) { boxTitle = title; }

void ShowSuccessBox(const QString& message) { ShowBox(QMessageBox::NoIcon, message); }

void ShowErrorBox(const QString& message) { ShowBox(QMessageBox::Critical, message); }

void ShowException(std::exception_ptr exception)
{
    using namespace varnholm::shell;
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText(ExceptionMessage(exception))));
}

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ShowException(std::current_exception());
    }
}
