// The editor's pictures, compiled into the plug-in as PNG bytes and looked up by
// number. They are drawn at build time by resources/generator; nothing is read
// from disk when the editor opens.
#pragma once

#include "platform/gui/BitmapResource.h"

gui::BitmapResourceTable editorBitmaps();
