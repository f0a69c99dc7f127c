/*
 * Defines the run-time class data that DECLARE_DYNCREATE declares, which CFeed's names as base.
 */
#include "core/FormatDescriptor.h"

IMPLEMENT_DYNCREATE(CFormatDescriptor, CObject)
