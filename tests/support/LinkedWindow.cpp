#include "app/WindowModule.h"

// This program links the window's code: what draws uses it in place of the module file.
static const bool kLinkedWindow = (kalkan::useLinkedWindowModule(kalkan_window_module()), true);
