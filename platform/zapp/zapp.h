#pragma once
// The whole framework, as the programs include it.
#include "platform/zapp/app.h"
#include "platform/zapp/base.h"
#include "platform/zapp/controls.h"
#include "platform/zapp/dialog.h"
#include "platform/zapp/display.h"
#include "platform/zapp/events.h"
#include "platform/zapp/gdi_objects.h"
#include "platform/zapp/menu.h"
#include "platform/zapp/sizer.h"
#include "platform/zapp/text_stream.h"
#include "platform/zapp/window.h"
