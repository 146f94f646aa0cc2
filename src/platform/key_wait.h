// The wait for a key after the usage text, as the command processor's "PAUSE"
// gives it on Windows.
#pragma once

// Waits for one key press where a person can give one; returns at once when
// standard input or output is not a terminal, so scripts never hang.
void wait_for_key();
