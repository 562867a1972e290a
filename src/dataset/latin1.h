#pragma once

#include <QString>

// Table and field names, filters and captions written in the code are plain
// ASCII: one short conversion for the files that write many of them.
inline QString s(const char* text)
{
    return QString::fromLatin1(text);
}
