/*
 * Keeps one record for all callers, built on first use.
 */
#include "ui/RememberedChoices.h"

CRememberedChoices& RememberedChoices()
{
  static CRememberedChoices choices;
  return choices;
}
