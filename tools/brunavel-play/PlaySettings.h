// What the app remembers between runs: the last preset, tempo and audio device,
// in a plain `key = value` file (~/.config/brunavel/play.conf). Unknown keys are
// ignored so that older and newer versions share one file; a broken file is
// reported and replaced by the defaults.
#pragma once

#include <string>

#include "tools/brunavel-play/PlayOptions.h"

namespace playSettings {

// $XDG_CONFIG_HOME/brunavel/play.conf, else ~/.config/brunavel/play.conf.
std::string defaultPath();
// Fills the remembered fields of `options`. False with a reason when the file
// exists but is broken; `options` then keeps its defaults. A missing file is no error.
bool load(const std::string& path, PlayOptions& options, std::string& error);
bool save(const std::string& path, const PlayOptions& options, std::string& error);

}  // namespace playSettings
