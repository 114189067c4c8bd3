// What a window description may set on every component, control and form.
#pragma once

#include "Forward.h"

// TComponent, TControl, TGraphicControl, TWinControl and TForm, with their properties.
void RegisterBaseClasses(TDescriptionRegistry& r);
// Settings that descriptions state and no class acts on: checked, then let be.
void RegisterIgnoredSettings(TDescriptionRegistry& r);
