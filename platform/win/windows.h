#pragma once
// The Windows 3.1 interface the programs are written against.
#include "platform/win/commdlg.h"
#include "platform/win/gdi.h"
#include "platform/win/kernel.h"
#include "platform/win/messages.h"
#include "platform/win/types.h"
#include "platform/win/user.h"
