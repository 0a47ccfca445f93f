// The program's main function: what runs on the virtual PC from start to exit.
#pragma once

// Returns the program's exit status.
int KwadoxMain();
