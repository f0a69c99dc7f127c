/*
 * Hands every caller the same record, built on the first call.
 */
#include "dialogs/ProcessingChoices.h"

CProcessingChoices& ProcessingChoices()
{
  static CProcessingChoices choices;
  return choices;
}
