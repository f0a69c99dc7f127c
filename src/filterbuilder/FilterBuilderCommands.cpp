#include "filterbuilder/FilterBuilderCommands.h"

// FIXME: the commands of the filter builder join this map as they are built.
BEGIN_MESSAGE_MAP(CFilterBuilderCommands, CCmdTarget)
END_MESSAGE_MAP()

CCmdTarget* GetFilterBuilderCommands()
{
  static CFilterBuilderCommands target;
  return &target;
}
