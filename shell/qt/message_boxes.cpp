#include "message_boxes.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "shell_texts.h"

namespace {

// Without a parent a message box is centred on the screen.
void ShowBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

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
