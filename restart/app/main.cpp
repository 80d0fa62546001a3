// Tomble as a process of the simulated PC: its module is registered while it runs.
#include "platform/win/module_registry.h"
#include "restart/tomble.h"

int main()
{
    win::ModuleHold self(win::moduleRegistry(), "TOMBLE");
    return TombleMain();
}
