#pragma once

#include <QString>
#include <QStringList>

// Byte count as shown in result lists, in binary units: "1.5 kb", "2 gb",
// "1023 b". At most two decimals with trailing zeros dropped; the decimal
// separator is always ".".
QString SizeToText(qint64 size);

// Lenient whole-number reading: blanks around the text are ignored, a leading
// "-" makes the result negative, and every other character that is not a
// decimal digit is dropped (so "1,5" reads as 15). Nothing left, or a number
// that does not fit in 64 bits, gives 0.
qint64 TextToInt64(const QString& text);

// The format's placeholders filled with the values in order, in one pass, so
// that a value which itself holds the placeholder is never filled again.
// Placeholders beyond the values stay as they are (a language file may have
// lost or doubled one); values beyond the placeholders are left out.
QString FillPlaceholders(const QString& format, QLatin1StringView placeholder, const QStringList& values);

// "1" for true, "0" for false.
QString BoolToBit(bool value);

// A value outside low..high is replaced by the default; otherwise it is kept.
template <typename T>
constexpr T ClampOrDefault(T value, T low, T high, T defaultValue) {
    return (value < low || value > high) ? defaultValue : value;
}
