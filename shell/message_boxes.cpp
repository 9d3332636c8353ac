/*
 * Shows modal message boxes and routes exceptions into them. RunGuarded catches what a handler
 * throws, ShowException extracts and punctuates its text, and ShowBox blocks until the user
 * answers.
 */
#include "message_boxes.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app_title.h"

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

QString MessageOf(std::exception_ptr exception)
{
    try {
        // Rethrowing is how the stored exception's type is recovered; the pointer must not be
        // null, which rethrow_exception does not allow.
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace

void ShowSuccessBox(const QString& message) { ShowBox(QMessageBox::NoIcon, message); }

void ShowErrorBox(const QString& message) { ShowBox(QMessageBox::Critical, message); }

void ShowException(std::exception_ptr exception) { ShowErrorBox(ErrorBoxText(MessageOf(exception))); }

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // Called inside the catch block, since current_exception is null once handling ends.
        ShowException(std::current_exception());
    }
}
