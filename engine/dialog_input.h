// Clicks, keys and closing requests delivered to another program's windows.
#pragma once

#include <cstdint>

#include "core/runtime.h"
#include "platform/types.h"

namespace fetchora::engine {

// Posts a key-down of Enter to a dialog's button; true when the post went.
bool Send_vkEnter(core::Runtime& rt, platform::Hwnd button);

// Closes a dialog by every means: SC_CLOSE and Escape posted, then a real
// click on its title bar's close button. True when the window is gone
// right afterwards.
bool CloseDialog(core::Runtime& rt, platform::Hwnd dialog);

// A real left click at (x, y) from the window's top-left corner (the screen
// point (x, y) when the window is gone); the cursor is put back afterwards.
void ClickWindowAt(core::Runtime& rt, platform::Hwnd h, std::int32_t x, std::int32_t y);

// A posted left click at (x, y) from the window's top-left corner; nothing
// waits for it to be handled.
void PostClickAt(core::Runtime& rt, platform::Hwnd h, std::int32_t x, std::int32_t y);

}  // namespace fetchora::engine
