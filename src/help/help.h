#pragma once
#include <string>

namespace kobr {

struct Machine;

// HELPTEXT, the help-notes viewer: shows a help file from the current directory in a double
// frame over the screen, 22 lines a page, Space for the next page (after the last, page 1
// again), Esc to leave; the screen is then exactly as before and the colour is leaveColor on
// black. All colours are foregrounds on black.
//
// The file: carriage returns are ignored; line 1 is the header, whose first two characters
// give the number of pages (at least 1) and whose length (with its line feed, at least 49)
// gives the window's right inside column; the lines after it are the pages. A missing file is
// created empty and shows one empty page.
void showHelpNotes(Machine& m, const std::string& helpFileName, int statusColor, int leaveColor, int textColor,
                   int frameColor);

}  // namespace kobr
