// Texts the shell derives: the application's title and the error box text.
#pragma once

#include <QString>

// The title from the executable's path: the file name without its
// directory, cut before its first ".", every letter after the first in lower
// case (C:\Tools\CLONER.EXE gives Cloner, my.tool.exe gives my).
QString ApplicationTitle(const QString& executablePath);

// The message with a full stop added when it is not empty and its last
// character sorts after "." ("File not found" becomes "File not found.").
QString ErrorBoxText(const QString& message);
