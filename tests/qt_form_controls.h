// The main window's controls, found by their names as any tool outside the
// window finds them: the window keeps its form to itself.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

inline QPushButton* Button1Of(const QWidget& form) { return form.findChild<QPushButton*>("Button1"); }
inline QLineEdit* Edit1Of(const QWidget& form) { return form.findChild<QLineEdit*>("Edit1"); }
