/*
 * Derives display texts from the arguments alone, keeping no state.
 */
#include "app_title.h"

QString ApplicationTitle(const QString& executablePath)
{
    // With no separator both searches give -1, so the name starts at 0.
    const qsizetype slash = std::max(executablePath.lastIndexOf('/'), executablePath.lastIndexOf('\\'));
    QString name = executablePath.mid(slash + 1);
    name.truncate(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message)
{
    // "!" and ")" sort before ".", so a message ending in either stays as it is.
    if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
    return message;
}
