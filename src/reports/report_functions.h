#pragma once
#include <QDateTime>
#include <QVariant>
#include <string>

#include "reports/extenso.h"

// The script functions the report data module offers to templates, and the
// conversions of their arguments (which arrive from scripts as variants).

namespace orvel::reports {

// --- arguments: raise EConvertError for what cannot be converted
std::string ArgumentText(const QVariant& value);
int ArgumentInteger(const QVariant& value);  // "'abc' is not a valid integer value"
double ArgumentFloat(const QVariant& value);  // "'abc' is not a valid floating point value"
QDateTime ArgumentDate(const QVariant& value);  // "'abc' is not a valid date"

// --- the functions
// The parameter under the running report's section of the settings file;
// name and default trimmed.
std::string LoadParam(const std::string& settingsFile, const std::string& reportName, const std::string& name,
                      const std::string& defaultValue);
void SaveParam(const std::string& settingsFile, const std::string& reportName, const std::string& name,
               const std::string& value);
// CPF (tipo 0) or CNPJ (tipo 1); empty for another tipo or no number.
std::string FormatarRegistro(const std::string& cpfCnpj, int tipo);
// Every occurrence, found ignoring case, left to right without looking into
// what was put in. An empty search text changes nothing.
std::string StringReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
// "(n1, n2, ...)": the numbers 1 to 2^(maxValue+1) - 1 with bit `value` set;
// "()" for a negative maxValue and from 31 on (all 32 bits).
std::string GetValoresMapaBits(int value, int maxValue);
std::string GetIniValue(const std::string& settingsFile, const std::string& section, const std::string& name,
                        const std::string& defaultValue);
void SetIniValue(const std::string& settingsFile, const std::string& section, const std::string& name,
                 const std::string& value);
std::string ValorExtenso(TLXExtenso& extenso, double value);
std::string RemoverAcentos(const std::string& value);
// Months added (or taken away); the day kept, or the month's last day when
// the target month is shorter; the time kept.
QDateTime IncMonth(const QDateTime& dateTime, int months);
// The plain classification laid into the classification field's edit mask,
// cut before the first level it does not fill.
std::string FormatarClassificacao(const std::string& editMask, const std::string& classificacao);

}  // namespace orvel::reports
