// The lists of names the inspector offers for colour and shortcut values.
#pragma once

#include <functional>
#include <string>

// The sixteen standard colours, then the named system colours by index 0 to 32.
void GetStandardColorValues(const std::function<void(const std::string&)>& proc);
// "(None)", Ctrl+A to Ctrl+Z, F1 to F12, Ctrl, Shift and Shift+Ctrl with F1 to F12,
// the insert and delete combinations, Alt+BkSp and Shift+Alt+BkSp.
void GetShortCutValues(const std::function<void(const std::string&)>& proc);
