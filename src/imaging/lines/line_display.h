#pragma once

namespace velmora {

struct FoundLines;

// Draws the lines into a debug window when img_prcalgor_displayrulelines asks for it and there is a display.
void ShowFoundLines(const FoundLines& found);

}  // namespace velmora
