/*
 * Applies a record's table through each row's getter and setter, so one set of loops serves every
 * record class; the record must be of the class the table was made for.
 */
#include "processors/ParamTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

double ClampParamField(const PARAMFIELD& field, double dValue)
{
  // NaN passes through min and max unpredictably, so it takes the default.
  if (std::isnan(dValue)) return field.dDefault;
  return std::min(std::max(dValue, field.dMin), field.dMax);
}

BOOL IsWithinParamLimits(const CProcessParams& params, const PARAMTABLE& table)
{
  for (int i = 0; i < table.nCount; ++i) {
    double v = table.pFields[i].pfnGet(params);
    // Negated so that NaN, which fails both comparisons, counts as outside.
    if (!(v >= table.pFields[i].dMin && v <= table.pFields[i].dMax)) return FALSE;
  }
  return TRUE;
}

int ClampToParamLimits(CProcessParams& params, const PARAMTABLE& table)
{
  int nChanged = 0;
  for (int i = 0; i < table.nCount; ++i) {
    const PARAMFIELD& field = table.pFields[i];
    double v = field.pfnGet(params);
    double c = ClampParamField(field, v);
    // NaN differs from everything, so replacing it counts as a change.
    if (c != v) {
      field.pfnSet(params, c);
      ++nChanged;
    }
  }
  return nChanged;
}

void SetParamDefaults(CProcessParams& params, const PARAMTABLE& table)
{
  for (int i = 0; i < table.nCount; ++i) table.pFields[i].pfnSet(params, table.pFields[i].dDefault);
}

const PARAMFIELD* FindParamField(const PARAMTABLE& table, const char* pszName)
{
  for (int i = 0; i < table.nCount; ++i)
    if (std::strcmp(table.pFields[i].pszName, pszName) == 0) return &table.pFields[i];
  return nullptr;
}
