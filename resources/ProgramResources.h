// The program's compiled resources (orvapro.rc).
#pragma once

// Registers the resources of orvapro.rc; later calls do nothing. The program calls it at start-up;
// the string lookups of src/ui call it before their first lookup, so library code and tests that
// show messages need not.
void OrvaLoadProgramResources();
