/*
 * Supplies the runtime-class definitions for the list classes with fixed types.
 */
#include "platform/afx/List.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
