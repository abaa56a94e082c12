// The game's message and question box.
#pragma once

// Message box kinds.
enum MessageBoxKind { MessageOk = 0, MessageOkCancel = 1 };

// Shows the text with "Ok" (kind 0) or "Ok" and "Cancel" (kind 1) and waits for the answer: 1 for
// "Ok", 2 for "Cancel", -1 when the program is quitting; 0 at once for any other kind.
int showMessageBox(const wchar_t* text, int kind);
