// The two boxes the window shows and the one place that turns any exception
// leaving an event handler into an error box.
#pragma once

#include <QString>

#include <exception>
#include <functional>

// The caption of both boxes: the application's title, which may be empty
// (the toolkit's own application name never is).
void SetBoxTitle(const QString& title);

// Modal for the whole application, captioned with the application's name,
// no icon, one OK button that Enter and Esc both press, centred on the screen.
void ShowSuccessBox(const QString& message);

// The stop icon and one OK button; the other windows take no input meanwhile.
void ShowErrorBox(const QString& message);

// The central exception handler: shows the exception in the error box.
void ShowException(std::exception_ptr exception);

// Runs an event handler so that no exception escapes into the event loop;
// whatever it throws is shown by ShowException, and the program goes on.
void RunGuarded(const std::function<void()>& handler);
