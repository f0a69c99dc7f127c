// The table of defaults and limits beside each parameter record: one row per field with the
// processor's default and the accepted range. The rows drive the pages' checks, the check of
// records read from files and the tests over every record.
#pragma once

#include "core/ProcessParams.h"

#include <type_traits>

struct PARAMFIELD {
  const char* pszName;
  double dDefault;
  double dMin;
  double dMax;
  double (*pfnGet)(const CProcessParams& params);
  void (*pfnSet)(CProcessParams& params, double dValue);
};

struct PARAMTABLE {
  const PARAMFIELD* pFields;
  int nCount;
};

// The table over a static array of rows.
template <int N>
constexpr PARAMTABLE MakeParamTable(const PARAMFIELD (&fields)[N])
{
  return {fields, N};
}

// Field rows of a record class R with a member that converts from and to double.
#define PARAM_FIELD(R, member, def, lo, hi)                                                       \
  PARAMFIELD                                                                                      \
  {                                                                                               \
#member, def, lo, hi,                                                                           \
      [](const CProcessParams& p) { return double(static_cast<const R&>(p).member); },              \
      [](CProcessParams& p, double v) {                                                             \
        static_cast<R&>(p).member = static_cast<std::remove_reference_t<decltype(static_cast<R&>(p).member)>>(v); \
      } \
  }

// The value limited to the row's range.
double ClampParamField(const PARAMFIELD& field, double dValue);
// TRUE when every field of the record lies within its row's range.
BOOL IsWithinParamLimits(const CProcessParams& params, const PARAMTABLE& table);
// Brings every field into its row's range; returns the number of fields changed.
int ClampToParamLimits(CProcessParams& params, const PARAMTABLE& table);
// Sets every field to its row's default.
void SetParamDefaults(CProcessParams& params, const PARAMTABLE& table);
// The row of a field name, or NULL.
const PARAMFIELD* FindParamField(const PARAMTABLE& table, const char* pszName);

// The m_params of a record class R with every field at its table's default.
template <class R>
auto ParamTableDefaults()
{
  R record;
  SetParamDefaults(record, R::Table());
  return record.m_params;
}
