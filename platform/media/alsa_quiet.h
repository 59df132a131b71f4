// ALSA reports configuration problems (no card, unknown device) on stderr by default; a missing
// sound card is normal on a wall PC, so the sound input and output silence those reports.
#pragma once

// Installs the silent report handler once per process.
void QuietAlsaErrors();
