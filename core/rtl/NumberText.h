#pragma once

#include "core/rtl/Currency.h"

#include <QString>

struct TFormatSettings;

// Conversions between numbers and texts. Texts are read with the decimal separator of the settings
// and without thousands separators; the forms without settings use the process-wide ones. The
// Str-To forms raise EConvertError "'<text>' is not a valid ... value" on bad text.

QString IntToStr(qint64 pValue);
// Decimal with an optional sign, or hexadecimal after "$" or "0x"; blanks around are allowed.
bool TryStrToInt(const QString& pText, int& pValue);
bool TryStrToInt64(const QString& pText, qint64& pValue);
int StrToInt(const QString& pText);
qint64 StrToInt64(const QString& pText);
int StrToIntDef(const QString& pText, int pDefault);
qint64 StrToInt64Def(const QString& pText, qint64 pDefault);

// The shortest text of 15 significant digits: "1234,5", "1E20", "1E-5".
QString FloatToStr(double pValue);
QString FloatToStr(double pValue, const TFormatSettings& pSettings);
bool TryStrToFloat(const QString& pText, double& pValue);
bool TryStrToFloat(const QString& pText, double& pValue, const TFormatSettings& pSettings);
double StrToFloat(const QString& pText);
double StrToFloat(const QString& pText, const TFormatSettings& pSettings);
double StrToFloatDef(const QString& pText, double pDefault);

// The shortest exact text of the amount, without grouping: "1234,5".
QString CurrToStr(Currency pValue);
QString CurrToStr(Currency pValue, const TFormatSettings& pSettings);
// Exact; more than four places are rounded halves away from zero.
bool TryStrToCurr(const QString& pText, Currency& pValue);
bool TryStrToCurr(const QString& pText, Currency& pValue, const TFormatSettings& pSettings);
Currency StrToCurr(const QString& pText);
Currency StrToCurr(const QString& pText, const TFormatSettings& pSettings);
Currency StrToCurrDef(const QString& pText, Currency pDefault);

// Formats after a picture such as "0.00", "#,##0.00" or "0.00E+00": "0" a digit that is always
// written, "#" a digit written when significant, "." the decimal separator, "," anywhere before it
// switches on thousands separators, text in quotes and other characters are copied. Up to three
// sections separated by ";" serve positive, negative and zero values. An empty picture gives the
// shortest text. The separators are those of the settings.
QString FormatFloat(const QString& pFormat, double pValue);
QString FormatFloat(const QString& pFormat, double pValue, const TFormatSettings& pSettings);
QString FormatCurr(const QString& pFormat, Currency pValue);
QString FormatCurr(const QString& pFormat, Currency pValue, const TFormatSettings& pSettings);
