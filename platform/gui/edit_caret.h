// Hiding an edit's caret while it keeps the focus: an edit that is clicked rather than typed into
// shows no text cursor.
#pragma once

class TCustomEdit;

// Hides the caret of the edit's line box until the edit loses the focus; it shows again at the next focus.
void HideCaret(TCustomEdit& Edit);
// Whether the edit's caret is hidden.
bool CaretHidden(const TCustomEdit& Edit);
