#pragma once
// Where the main window's menus put the windows they open.

namespace snv {

class Form;

// The standard place: top 5% of the screen height, left edge 5% of the
// screen width.
void PlaceStandard(Form& window);

// The built-in browser window: height 5700; beside the request page (its
// width and left edge, 1700 below its top) when the request page is visible
// in the normal state, else at the top left corner of the screen.
void PlaceBrowser(Form& browser);

}  // namespace snv
