#pragma once

#include <QByteArray>
#include <QString>

namespace tarvik {

// GBK (code page 936) conversions. Column widths and byte rules count GBK bytes: two for a
// Chinese character, one for ASCII. Characters GBK cannot hold count as one "?" byte.
QByteArray GbkBytes(const QString& text);
QString GbkToString(const QByteArray& bytes);
int GbkLength(const QString& text);
// The longest prefix of text whose GBK form has at most n bytes; never splits a character.
QString GbkLeft(const QString& text, int n);

} // namespace tarvik
