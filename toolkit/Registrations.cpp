// The one list of the classes a window description may name. Each class registers itself
// and its own properties in its own source file; the call from here keeps that file linked
// in from the static toolkit library and runs it before the first read, where a static
// registrar would be dropped or late.
#include "BaseProperties.h"
#include "DescriptionRegistry.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "ToolBar.h"

const TDescriptionRegistry& DescriptionRegistry() {
    static const TDescriptionRegistry registry = [] {
        TDescriptionRegistry r;
        RegisterBaseClasses(r);
        RegisterImage(r);
        RegisterLabel(r);
        RegisterPanel(r);
        RegisterToolBar(r);
        RegisterSpeedButton(r);
        RegisterIgnoredSettings(r);
        return r;
    }();
    return registry;
}
